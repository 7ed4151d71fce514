#pragma once
// Per-chip cache of colour subsets and their nearest-colour tables, keyed by cell signature
// and by subset.

#include <cstdint>

#include "palette/ChipPalette.h"

struct SignatureEntry {
    uint32_t signature;
    int32_t record;
};

struct SubsetEntry {
    uint32_t key;
    int32_t record;
};

// The 4 subset bytes read as one 32-bit value.
uint32_t subsetKey(const uint8_t subset[4]);

class SubsetCache {
public:
    SubsetCache() = default;
    SubsetCache(const SubsetCache&) = delete;
    SubsetCache& operator=(const SubsetCache&) = delete;
    ~SubsetCache();

    // The next record, initialised from chip but not counted; nullptr when the records
    // cannot grow. Its table is the spare buffer (none when that could not be allocated).
    ChipPalette* newSlot(const ChipPalette& chip);
    // Position of the first entry whose key is not less than the one searched.
    int lowerBoundBySignature(uint32_t signature, int hint) const;
    int lowerBoundBySubset(uint32_t key, int hint) const;
    // Record number of the stored subset with this key, or -1.
    int findSubset(uint32_t key) const;
    // Remembers a subset for a signature: from record (normally the slot) or, without one,
    // from templ's subset bytes. Returns the new record count (unchanged when the pair is
    // known), or 0 when memory ran out (the cache is then as it was).
    int add(ChipPalette* record, const ChipPalette& templ, uint32_t signature, int hint);
    // Empties the cache; one table buffer stays as the spare.
    void clear();
    // Bytes the statistics report: 16 per record, 8 per signature entry, 4120 per table.
    int64_t estimatedBytes() const;

    ChipPalette* records = nullptr;
    SignatureEntry* bySignature = nullptr;
    SubsetEntry* bySubset = nullptr;
    int recordCount = 0;
    int signatureCount = 0;
    int subsetCount = 0;
    int recordCapacity = 0;
    int signatureCapacity = 0;
    int subsetCapacity = 0;
    uint8_t* spare = nullptr;

private:
    void releaseSlotTable(ChipPalette& slot);
};
