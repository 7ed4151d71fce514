#pragma once
// Reads a picture file section by section.

#include <cstddef>
#include <cstdint>
#include <vector>

// Takes the next n bytes of the file, or null when they are not there.
class ByteReader {
public:
    ByteReader(const std::vector<uint8_t>& file, size_t start) : file_(file), at_(start) {}
    const uint8_t* take(size_t n)
    {
        if (at_ > file_.size() || file_.size() - at_ < n) {
            failed_ = true;
            return nullptr;
        }
        const uint8_t* p = file_.data() + at_;
        at_ += n;
        return p;
    }
    bool failed() const { return failed_; }
    size_t left() const { return at_ <= file_.size() ? file_.size() - at_ : 0; }

private:
    const std::vector<uint8_t>& file_;
    size_t at_;
    bool failed_ = false;
};
