#pragma once
// Pictures inside a 1541 disk image as convert's input: "disk.d64:NAME" names the file NAME on
// the image disk.d64, when no file has the whole name (a name may hold a ':' of its own). A
// program of ours is read as the picture it shows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DiskInputName {
    std::string image;   // the disk image's path, ending in .d64 (any case)
    std::string name;    // the file on it, as given
};

// The disk image and the name a path means; nothing when a file has the whole name, or when no
// part of it before a ':' is a .d64 file there is.
std::optional<DiskInputName> diskInputName(const std::string& path);

// The file's bytes, with their load address; nothing, and why in error, when the image is no
// disk image, holds no such file or the file's chain is broken.
std::optional<std::vector<uint8_t>> readDiskInput(const DiskInputName& input, std::string& error);
