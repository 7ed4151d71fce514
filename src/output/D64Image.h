#pragma once
// 1541 disk images (.d64): 35 tracks of 17 to 21 sectors of 256 bytes, 683 blocks. Track 18
// holds the block availability map (18/0: a bit a sector, set when free, and the disk's name)
// and the directory (from 18/1, eight entries a sector). A file is a chain of sectors, each
// starting with the track and sector of the next (the last: 0 and the index of its last byte),
// allocated from the tracks next to the directory outwards, ten sectors apart on a track.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace d64 {
constexpr int kTracks = 35;
constexpr int kBlocks = 683;
constexpr int kImageBytes = kBlocks * 256;
constexpr int kDirectoryTrack = 18;
constexpr int kFreeBlocks = kBlocks - 19;   // 664: all but the directory track's
constexpr int kMaxFiles = 144;              // 18 directory sectors of 8 entries
constexpr int kNameLength = 16;
constexpr int kDataBytes = 254;             // of a sector, after the link
constexpr uint8_t kPrg = 0x82;              // a closed program file

int sectorsOf(int track);                   // 0 outside 1..35
// The blocks a file of this many bytes takes (an empty file takes one).
int blocksOf(size_t bytes);

// File names as PETSCII bytes from names on the host: upper case letters, digits and a few
// signs kept, anything else a '-', at most 16; each made unique among the ones before by a
// "-2", "-3"... at its end.
std::vector<std::string> petsciiNames(const std::vector<std::string>& names);
} // namespace d64

struct DiskFile {
    std::string name;            // PETSCII, at most 16 bytes
    std::vector<uint8_t> bytes;  // the file, with its load address
    uint8_t type = d64::kPrg;
};

// Why no image was made.
struct DiskFull {
    int blocksNeeded = 0;
    int blocksFree = d64::kFreeBlocks;
    int files = 0;               // more than kMaxFiles
};

// The image of a new disk with the files; nothing (and full told) when they do not fit.
std::optional<std::vector<uint8_t>> writeD64(const std::string& diskName, const std::string& diskId,
                                             const std::vector<DiskFile>& files, DiskFull* full = nullptr);

struct DiskEntry {
    std::string name;            // PETSCII, without the padding
    uint8_t type = 0;
    int track = 0, sector = 0;   // the first sector
    int blocks = 0;              // as the directory says
};
struct DiskListing {
    std::string diskName, diskId;
    int blocksFree = 0;          // the map's counts, but for the directory track
    std::vector<DiskEntry> entries;
};

// The directory of an image; nothing when it is not 683 blocks or its directory chain is broken.
std::optional<DiskListing> readD64(const std::vector<uint8_t>& image);
// The bytes of a file, following its chain; nothing when the chain leaves the disk or loops.
std::optional<std::vector<uint8_t>> extractD64(const std::vector<uint8_t>& image, const DiskEntry& entry);
// The sectors of a file's chain, in order, as (track, sector); empty when it is broken.
std::vector<std::pair<int, int>> chainOf(const std::vector<uint8_t>& image, int track, int sector);
// Whether the map marks a sector free.
bool sectorFree(const std::vector<uint8_t>& image, int track, int sector);
