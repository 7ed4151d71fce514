#include "chips/SubsetCache.h"

#include <cstring>
#include <new>

namespace {

constexpr int kRecordStep = 1024;
constexpr int kEntryStep = 256;

// Grows a plain array by step elements, keeping its contents and zeroing the new part.
// False (array untouched) when the memory is not there.
template <typename T>
bool growArray(T*& array, int& capacity, int step)
{
    const size_t newCapacity = size_t(capacity) + size_t(step);
    void* memory = ::operator new(newCapacity * sizeof(T), std::nothrow);
    if (!memory)
        return false;
    if (array && capacity > 0)
        std::memcpy(memory, static_cast<void*>(array), size_t(capacity) * sizeof(T));
    std::memset(static_cast<char*>(memory) + size_t(capacity) * sizeof(T), 0, size_t(step) * sizeof(T));
    ::operator delete(static_cast<void*>(array));
    array = static_cast<T*>(memory);
    capacity = int(newCapacity);
    return true;
}

// Distinct colours of a stored subset: the padding in front repeats the smallest colour.
int distinctColours(const uint8_t subset[4])
{
    int d = 1;
    for (int i = 2; i >= 0 && subset[i] != subset[i + 1]; --i)
        ++d;
    return d;
}

// First position whose key is not less than key (unsigned compare); a hint pointing at an
// entry with the key is moved back to the first of them.
template <typename Entry, typename KeyOf>
int lowerBound(const Entry* entries, int count, uint32_t key, int hint, KeyOf keyOf)
{
    if (hint >= 0 && hint < count && keyOf(entries[hint]) == key) {
        while (hint > 0 && keyOf(entries[hint - 1]) == key)
            --hint;
        return hint;
    }
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (keyOf(entries[middle]) < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

template <typename Entry>
void insertAt(Entry* entries, int& count, int position, const Entry& entry)
{
    std::memmove(static_cast<void*>(entries + position + 1), static_cast<const void*>(entries + position),
                 size_t(count - position) * sizeof(Entry));
    entries[position] = entry;
    ++count;
}

} // namespace

uint32_t subsetKey(const uint8_t s[4])
{
    return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
}

SubsetCache::~SubsetCache()
{
    for (int i = recordCount - 1; i >= 0; --i)
        if (records[i].ownsTable)
            delete[] records[i].table;
    // A slot that was not added may still hold a table it allocated itself.
    if (recordCount < recordCapacity)
        releaseSlotTable(records[recordCount]);
    ::operator delete(static_cast<void*>(records));
    ::operator delete(static_cast<void*>(bySignature));
    ::operator delete(static_cast<void*>(bySubset));
    delete[] spare;
}

ChipPalette* SubsetCache::newSlot(const ChipPalette& chip)
{
    if (recordCount >= recordCapacity && !growArray(records, recordCapacity, kRecordStep))
        return nullptr;
    ChipPalette& slot = records[recordCount];
    releaseSlotTable(slot);   // a table it allocated during an earlier use
    if (!spare)
        spare = new (std::nothrow) uint8_t[kNearestTableSize];
    slot.colours = chip.colours;
    slot.count = chip.count;
    slot.built = chip.built;
    std::memcpy(slot.subset, chip.subset, sizeof slot.subset);
    slot.ownsTable = 0;
    slot.subsetCount = 0;
    slot.table = spare;
    return &slot;
}

int SubsetCache::lowerBoundBySignature(uint32_t signature, int hint) const
{
    return lowerBound(bySignature, signatureCount, signature, hint,
                      [](const SignatureEntry& e) { return e.signature; });
}

int SubsetCache::lowerBoundBySubset(uint32_t key, int hint) const
{
    return lowerBound(bySubset, subsetCount, key, hint, [](const SubsetEntry& e) { return e.key; });
}

// Gives up a table the slot allocated on its own: it becomes the spare, or is freed.
void SubsetCache::releaseSlotTable(ChipPalette& slot)
{
    if (slot.ownsTable && slot.table && slot.table != spare) {
        if (!spare)
            spare = slot.table;
        else
            delete[] slot.table;
    }
    slot.ownsTable = 0;
    slot.table = nullptr;
}

int SubsetCache::findSubset(uint32_t key) const
{
    const int position = lowerBoundBySubset(key, -1);
    return position < subsetCount && bySubset[position].key == key ? bySubset[position].record : -1;
}

int SubsetCache::add(ChipPalette* record, const ChipPalette& templ, uint32_t signature, int hint)
{
    // The record to add always lives in the slot records[recordCount].
    if (recordCount >= recordCapacity && !growArray(records, recordCapacity, kRecordStep))
        return 0;
    ChipPalette* const slot = &records[recordCount];
    if (record && record != slot) {
        const ChipPalette copy = *record;
        releaseSlotTable(*slot);
        *slot = copy;
        slot->ownsTable = 0;   // the table stays with the record it came from
    }
    const uint8_t* subset = record ? slot->subset : templ.subset;
    uint8_t subsetBytes[4];
    std::memcpy(subsetBytes, subset, 4);
    const uint32_t key = subsetKey(subsetBytes);
    const int d = distinctColours(subsetBytes);

    // Position among the entries of this signature: after those with at least d colours.
    int position = hint;
    const bool hintIsLowerBound = hint >= 0 && hint <= signatureCount &&
                                  (hint == 0 || bySignature[hint - 1].signature < signature) &&
                                  (hint == signatureCount || bySignature[hint].signature >= signature);
    if (!hintIsLowerBound)
        position = lowerBoundBySignature(signature, -1);
    for (; position < signatureCount && bySignature[position].signature == signature; ++position) {
        const ChipPalette& known = records[bySignature[position].record];
        if (subsetKey(known.subset) == key)
            return recordCount;
        if (known.subsetCount < d)
            break;
    }

    // Room in both indexes first, so that a failure leaves the cache as it was.
    if (signatureCount >= signatureCapacity && !growArray(bySignature, signatureCapacity, kEntryStep))
        return 0;
    if (subsetCount >= subsetCapacity && !growArray(bySubset, subsetCapacity, kEntryStep))
        return 0;

    if (!record) {
        if (!newSlot(templ))
            return 0;
        slot->subsetCount = int8_t(d);
        slot->table = nullptr;
    }

    const int found = lowerBoundBySubset(key, -1);
    if (found < subsetCount && bySubset[found].key == key) {
        // Share the table already built for this subset.
        uint8_t* shared = records[bySubset[found].record].table;
        releaseSlotTable(*slot);
        slot->table = shared;
    } else {
        // A table borrowed from another record must not be rebuilt in place.
        if (!slot->table || (slot->table != spare && !slot->ownsTable)) {
            slot->table = spare;
            slot->ownsTable = 0;
        }
        slot->subsetCount = int8_t(d);
        if (!buildNearestTable(*slot, slot->subset + 4 - d))
            return 0;
        insertAt(bySubset, subsetCount, found, SubsetEntry{key, recordCount});
        if (slot->table == spare)
            spare = nullptr;
        slot->ownsTable = 1;
    }

    insertAt(bySignature, signatureCount, position, SignatureEntry{signature, recordCount});
    return ++recordCount;
}

void SubsetCache::clear()
{
    signatureCount = 0;
    subsetCount = 0;
    if (recordCount < recordCapacity)
        releaseSlotTable(records[recordCount]);
    for (int i = recordCount - 1; i >= 0; --i) {
        ChipPalette& r = records[i];
        if (r.ownsTable) {
            if (i == 0 && !spare)
                spare = r.table;   // one buffer stays for the next table
            else
                delete[] r.table;
        }
        r.ownsTable = 0;
        r.table = nullptr;
    }
    recordCount = 0;
}

int64_t SubsetCache::estimatedBytes() const
{
    return 16 * int64_t(recordCount) + 8 * int64_t(signatureCount) + 4120 * int64_t(subsetCount);
}
