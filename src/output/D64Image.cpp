/*
 * Builds a 1541 disk image in memory and reads one back. Writing first checks that the files fit,
 * then fills a zeroed image in which an allocator claims sectors by clearing bits of the
 * availability map held in that same image. Each file's sector chain is chosen in full before its
 * data is copied, because a sector's link needs the place of the next one. Reading runs the other
 * way: the directory and the files are both followed through one chain walker, which rejects links
 * that leave the disk or loop. Offsets come from the track lengths, so a track and sector must be
 * known to be on the disk before they become an offset.
 */
#include "output/D64Image.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace d64 {

int sectorsOf(int track)
{
    if (track < 1 || track > kTracks)
        return 0;
    // The four zones add up to the disk: 17 * 21 + 7 * 19 + 6 * 18 + 5 * 17 = 683 blocks.
    return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

// Rounds up to whole blocks: 254 bytes take one, 255 take two.
int blocksOf(size_t bytes) { return bytes == 0 ? 1 : int((bytes + kDataBytes - 1) / kDataBytes); }

std::vector<std::string> petsciiNames(const std::vector<std::string>& names)
{
    std::vector<std::string> made;
    std::set<std::string> taken;
    for (const std::string& host : names) {
        std::string base;
        for (const char ch : host) {
            // The character functions are undefined for negative values, which a plain char above
            // 127 can have. Such bytes are replaced one by one, so a two-byte UTF-8 letter becomes
            // two dashes.
            const unsigned char c = (unsigned char)ch;
            // Letters go to PETSCII's unshifted capitals; the signs kept mean nothing to the drive.
            if (std::isalnum(c) && c < 128)
                base += char(std::toupper(c));
            else if (c == ' ' || c == '-' || c == '.' || c == '+' || c == '!' || c == '(' || c == ')')
                base += char(c);
            else
                base += '-';
            if (base.size() == size_t(kNameLength))
                break;
        }
        if (base.empty())
            base = "PICTURE";
        std::string name = base;
        // The base is shortened to make room for the suffix, so the result stays within 16 bytes:
        // a second ABCDEFGHIJKLMNOP becomes ABCDEFGHIJKLMN-2. The number rises until the name is
        // unused, which also steps past a host name that already ended in -2.
        for (int n = 2; taken.count(name); ++n) {
            std::string suffix(1, '-');
            suffix += std::to_string(n);
            name.assign(base, 0, std::min(base.size(), size_t(kNameLength) - suffix.size()));
            name.append(suffix);
        }
        taken.insert(name);
        made.push_back(name);
    }
    return made;
}

} // namespace d64

using namespace d64;

namespace {

// Byte position of a sector, counting the blocks of the tracks before it. Track 18, sector 0 lies
// at 357 * 256 = 91392. Nothing is checked here; callers pass a place that is on the disk.
size_t offsetOf(int track, int sector)
{
    size_t blocks = 0;
    for (int t = 1; t < track; ++t)
        blocks += size_t(sectorsOf(t));
    return (blocks + size_t(sector)) * 256;
}

bool onDisk(int track, int sector) { return sector >= 0 && sector < sectorsOf(track); }

// The map's four bytes of a track at 18/0: the free count, then a bit a sector, set when free.
uint8_t* mapOf(std::vector<uint8_t>& image, int track)
{
    // Track 1 starts at byte 4, after the directory link and format byte; track 35 ends at byte
    // 0x8F, just before the disk name at 0x90.
    return &image[offsetOf(kDirectoryTrack, 0) + 4 * size_t(track)];
}
const uint8_t* mapOf(const std::vector<uint8_t>& image, int track)
{
    return &image[offsetOf(kDirectoryTrack, 0) + 4 * size_t(track)];
}

class Allocator {
public:
    // Marks each sector of the disk free. The bits are only ORed in, so the map must be zero
    // beforehand.
    explicit Allocator(std::vector<uint8_t>& image) : image_(image)
    {
        for (int t = 1; t <= kTracks; ++t) {
            uint8_t* map = mapOf(image_, t);
            map[0] = uint8_t(sectorsOf(t));
            for (int s = 0; s < sectorsOf(t); ++s)
                map[1 + s / 8] |= uint8_t(1 << (s % 8));
        }
    }

    // The sector must still be free: the count drops on each call, so taking one twice would make
    // it disagree with the bits.
    void take(int track, int sector)
    {
        uint8_t* map = mapOf(image_, track);
        map[1 + sector / 8] &= uint8_t(~(1 << (sector % 8)));
        --map[0];
    }
    bool free(int track, int sector) const { return sectorFree(image_, track, sector); }

    // The next sector of a file: ten on from the last on its track, else the first free one of
    // the next track out from the directory; the directory track is never a file's.
    bool next(int& track, int& sector)
    {
        // Track 0 means no file has been placed yet, so the search starts with the track order.
        // Otherwise the loop tries each sector of the current track once: on track 17, sector 0 is
        // followed by 10, then 20, then 30 % 21 = 9.
        if (track != 0) {
            const int n = sectorsOf(track);
            for (int i = 0; i < n; ++i) {
                const int s = (sector + kInterleave + i) % n;
                if (free(track, s)) {
                    sector = s;
                    take(track, sector);
                    return true;
                }
            }
        }
        for (const int t : trackOrder()) {
            // This track was just found full.
            if (t == track && track != 0)
                continue;
            for (int s = 0; s < sectorsOf(t); ++s)
                if (free(t, s)) {
                    track = t;
                    sector = s;
                    take(track, sector);
                    return true;
                }
        }
        return false;
    }

    // A directory sector: three on from the last on track 18.
    bool nextDirectory(int& sector)
    {
        // From sector 1 this gives 4, 7, 10, 13, 16; then 19 wraps to 0 and 1, both in use, so 2
        // follows.
        const int n = sectorsOf(kDirectoryTrack);
        for (int i = 0; i < n; ++i) {
            const int s = (sector + 3 + i) % n;
            if (s != 0 && free(kDirectoryTrack, s)) {
                sector = s;
                take(kDirectoryTrack, s);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr int kInterleave = 10;
    // 17, 19, 16, 20, ...: outwards from the directory.
    static std::vector<int> trackOrder()
    {
        std::vector<int> order;
        for (int d = 1; d < kTracks; ++d)
            for (const int t : {kDirectoryTrack - d, kDirectoryTrack + d})
                if (t >= 1 && t <= kTracks)
                    order.push_back(t);
        return order;
    }

    // The map is edited in place in the caller's image, which must outlive the allocator.
    std::vector<uint8_t>& image_;
};

// Fills exactly length bytes, cutting longer text; 0xA0 is the shifted space that 1541 names are
// padded with.
void putPadded(uint8_t* to, const std::string& text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        to[i] = i < text.size() ? uint8_t(text[i]) : 0xA0;
}

std::string unpadded(const uint8_t* from, size_t length)
{
    size_t n = length;
    while (n > 0 && from[n - 1] == 0xA0)
        --n;
    return std::string(from, from + n);
}

} // namespace

bool sectorFree(const std::vector<uint8_t>& image, int track, int sector)
{
    // A place off the disk or an image of the wrong size counts as not free, and both are ruled
    // out before the map is read.
    if (!onDisk(track, sector) || image.size() != size_t(kImageBytes))
        return false;
    return (mapOf(image, track)[1 + sector / 8] >> (sector % 8)) & 1;
}

std::optional<std::vector<uint8_t>> writeD64(const std::string& diskName, const std::string& diskId,
                                             const std::vector<DiskFile>& files, DiskFull* full)
{
    DiskFull need;
    for (const DiskFile& f : files)
        need.blocksNeeded += blocksOf(f.bytes.size());
    need.files = int(files.size());
    // Passing this test is what lets the allocation calls below go without checking their results.
    if (need.blocksNeeded > kFreeBlocks || need.files > kMaxFiles) {
        if (full)
            *full = need;
        return std::nullopt;
    }

    std::vector<uint8_t> image(size_t(kImageBytes), 0);
    Allocator blocks(image);
    const size_t bam = offsetOf(kDirectoryTrack, 0);
    // The map sector links to the first directory sector, 18/1, where readD64 starts its walk.
    image[bam] = kDirectoryTrack;
    image[bam + 1] = 1;
    image[bam + 2] = 'A';
    putPadded(&image[bam + 0x90], diskName.substr(0, kNameLength), kNameLength);
    image[bam + 0xA0] = image[bam + 0xA1] = 0xA0;
    putPadded(&image[bam + 0xA2], diskId.substr(0, 2), 2);
    image[bam + 0xA4] = 0xA0;
    image[bam + 0xA5] = '2';
    image[bam + 0xA6] = 'A';
    putPadded(&image[bam + 0xA7], "", 4);
    blocks.take(kDirectoryTrack, 0);
    blocks.take(kDirectoryTrack, 1);
    int dirSector = 1;
    size_t dir = offsetOf(kDirectoryTrack, 1);
    image[dir + 1] = 0xFF;   // the last directory sector, until another follows

    int track = 0, sector = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const DiskFile& f = files[i];
        if (i > 0 && i % 8 == 0) {
            const int previous = dirSector;
            blocks.nextDirectory(dirSector);   // there is room: at most 144 files
            const size_t at = offsetOf(kDirectoryTrack, previous);
            image[at] = kDirectoryTrack;
            image[at + 1] = uint8_t(dirSector);
            dir = offsetOf(kDirectoryTrack, dirSector);
            image[dir + 1] = 0xFF;
        }
        // A file goes on from the sector where the one before ended.
        int t = track, s = sector;
        // At least 1 even for an empty file, so chain[0] exists for the directory entry.
        const int count = blocksOf(f.bytes.size());
        std::vector<std::pair<int, int>> chain;
        for (int b = 0; b < count; ++b) {
            blocks.next(t, s);   // there is room: the blocks were counted
            chain.emplace_back(t, s);
        }
        track = t, sector = s;
        for (int b = 0; b < count; ++b) {
            const size_t at = offsetOf(chain[size_t(b)].first, chain[size_t(b)].second);
            const size_t start = size_t(b) * kDataBytes;
            const size_t from = std::min(start, f.bytes.size());
            const size_t n = std::min(f.bytes.size() - from, size_t(kDataBytes));
            std::copy_n(f.bytes.begin() + std::ptrdiff_t(from), n, image.begin() + std::ptrdiff_t(at + 2));
            if (b + 1 < count) {
                image[at] = uint8_t(chain[size_t(b) + 1].first);
                image[at + 1] = uint8_t(chain[size_t(b) + 1].second);
            } else {
                image[at] = 0;
                // Index of the last data byte, counted from the sector's start. A 300-byte file
                // leaves 46 bytes for its second sector, at 2 to 47, so 47 is stored; an empty
                // file stores 1.
                image[at + 1] = uint8_t(n + 1);
            }
        }
        // Entries are 32 bytes apart. Their first two bytes are left alone, since in the first
        // entry they are the directory sector's own link.
        uint8_t* entry = &image[dir + (i % 8) * 32];
        entry[2] = f.type;
        entry[3] = uint8_t(chain[0].first);
        entry[4] = uint8_t(chain[0].second);
        putPadded(entry + 5, f.name.substr(0, kNameLength), kNameLength);
        entry[30] = uint8_t(count);
        entry[31] = uint8_t(count >> 8);
    }
    return image;
}

std::vector<std::pair<int, int>> chainOf(const std::vector<uint8_t>& image, int track, int sector)
{
    std::vector<std::pair<int, int>> chain;
    std::set<std::pair<int, int>> seen;
    if (image.size() != size_t(kImageBytes))
        return {};
    while (true) {
        // Checked before the offset is used, so a bad link never reads outside the image. Refusing
        // a repeated sector ends the walk after at most 683 steps.
        if (!onDisk(track, sector) || !seen.insert({track, sector}).second)
            return {};
        chain.emplace_back(track, sector);
        const size_t at = offsetOf(track, sector);
        if (image[at] == 0)
            return chain;
        track = image[at];
        sector = image[at + 1];
    }
}

std::optional<DiskListing> readD64(const std::vector<uint8_t>& image)
{
    if (image.size() != size_t(kImageBytes))
        return std::nullopt;
    const size_t bam = offsetOf(kDirectoryTrack, 0);
    DiskListing listing;
    listing.diskName = unpadded(&image[bam + 0x90], kNameLength);
    listing.diskId = unpadded(&image[bam + 0xA2], 2);
    for (int t = 1; t <= kTracks; ++t)
        if (t != kDirectoryTrack)
            listing.blocksFree += mapOf(image, t)[0];
    const std::vector<std::pair<int, int>> directory = chainOf(image, image[bam], image[bam + 1]);
    if (directory.empty())
        return std::nullopt;
    for (const auto& [track, sector] : directory) {
        const size_t at = offsetOf(track, sector);
        for (int e = 0; e < 8; ++e) {
            const uint8_t* entry = &image[at + size_t(e) * 32];
            // Type 0 marks a slot without a file; later slots may still be in use, so the scan
            // goes on.
            if (entry[2] == 0)
                continue;
            listing.entries.push_back(
                {unpadded(entry + 5, kNameLength), entry[2], entry[3], entry[4], entry[30] | entry[31] << 8});
        }
    }
    return listing;
}

std::optional<std::vector<uint8_t>> extractD64(const std::vector<uint8_t>& image, const DiskEntry& entry)
{
    const std::vector<std::pair<int, int>> chain = chainOf(image, entry.track, entry.sector);
    if (chain.empty())
        return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < chain.size(); ++i) {
        const size_t at = offsetOf(chain[i].first, chain[i].second);
        // A linked sector is full, its data at 2 to 255. In the last one the stored index is
        // inclusive; raising 0 to 1 makes the range empty instead of ending before it begins.
        const size_t last = i + 1 < chain.size() ? 255 : std::max<size_t>(image[at + 1], 1);
        const auto data = image.begin() + std::ptrdiff_t(at);
        bytes.insert(bytes.end(), data + 2, data + std::ptrdiff_t(last) + 1);
    }
    return bytes;
}
