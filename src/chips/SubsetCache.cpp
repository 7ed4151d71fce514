// Placeholder until the subset cache lands.
#include "chips/SubsetCache.h"

uint32_t subsetKey(const uint8_t s[4]) { return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24; }
SubsetCache::~SubsetCache() {}
ChipPalette* SubsetCache::newSlot(const ChipPalette&) { return nullptr; }
int SubsetCache::lowerBoundBySignature(uint32_t, int) const { return 0; }
int SubsetCache::lowerBoundBySubset(uint32_t, int) const { return 0; }
int SubsetCache::add(ChipPalette*, const ChipPalette&, uint32_t, int) { return 0; }
void SubsetCache::clear() {}
int64_t SubsetCache::estimatedBytes() const { return 0; }
