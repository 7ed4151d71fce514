#pragma once
// The platform picture decoder, as the import sees it. The engine knows only this interface;
// the front ends hand in an implementation (Qt's image readers).

#include <cstdint>
#include <memory>

class PictureFile;

enum class DecodeStatus { Ok, NoMemory, Failed };

// A decoded picture that hands out its rows one at a time.
class DecodedRows {
public:
    virtual ~DecodedRows() = default;
    // Row index as blue-green-red bytes, 3 per pixel, into out; false when the row cannot be
    // delivered. Rows count from the bottom row (0) up, or from the top down for a picture that
    // streams top first.
    virtual bool row(int index, uint8_t* out) = 0;
    // True for a stream: rows come top first, each asked for once and in increasing order.
    virtual bool topFirst() const { return false; }
    // The whole factor by which the picture came out reduced on each side (1: full size).
    virtual int reduction() const { return 1; }
};

// What the import allows a decode: the memory it may hold, and by how much it may come out
// smaller (a factor of 1, 2, 4 or 8 on each side, which the decoder may use when that is cheap).
struct DecodeLimits {
    int64_t maxBytes = 0;
    int maxReduction = 1;
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // Recognises the picture in an open file (read from its start, never whole) and reports its
    // size in pixels.
    virtual bool probe(PictureFile& file, int& width, int& height) = 0;
    // Decodes the picture probed at width x height. A picture that would take more than
    // limits.maxBytes to hold decoded is refused as NoMemory before any decoding.
    virtual DecodeStatus decode(PictureFile& file, int width, int height, const DecodeLimits& limits,
                                std::unique_ptr<DecodedRows>& rows) = 0;
};

// A picture recognised by the decoder, held by the image between the probe and the import.
struct SystemPicture {
    PictureDecoder* decoder = nullptr;  // not owned
    int width = 0;
    int height = 0;
};
