#pragma once
// The platform picture decoder, as the import sees it. The engine knows only this interface;
// the front ends hand in an implementation (Qt's image readers).

#include <cstdint>
#include <vector>

enum class DecodeStatus { Ok, NoMemory, Failed };

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // Recognises an in-memory copy of a picture file and reports its size in pixels.
    virtual bool probe(const std::vector<uint8_t>& data, int& width, int& height) = 0;
    // Decodes into 24-bit rows, bottom row first, blue-green-red, each row padded to a multiple
    // of 4 bytes. rowsDelivered tells how many rows arrived.
    virtual DecodeStatus decode(const std::vector<uint8_t>& data, int width, int height,
                                std::vector<uint8_t>& rows, int& rowsDelivered) = 0;
};

// A picture recognised by the decoder, held by the image between the probe and the import.
struct SystemPicture {
    std::vector<uint8_t> data;          // the whole file
    PictureDecoder* decoder = nullptr;  // not owned
    int width = 0;
    int height = 0;
};
