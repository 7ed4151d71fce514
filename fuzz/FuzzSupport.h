#pragma once
// What the harnesses share: an input handed to the program as a file it opens by name.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// One file in memory, rewritten for every input; its name opens it afresh, as a path would.
class MemoryFile {
public:
    MemoryFile()
    {
        fd_ = memfd_create("fuzz-input", MFD_CLOEXEC);
        if (fd_ < 0)
            std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(fd_); }

    const std::string& write(const uint8_t* data, size_t size)
    {
        if (ftruncate(fd_, 0) != 0 || (size && pwrite(fd_, data, size, 0) != ssize_t(size)))
            std::abort();
        return path_;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Reads the input from the front: bytes past its end read as zero.
class InputBytes {
public:
    InputBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    const uint8_t* rest() const { return data_ + (at_ < size_ ? at_ : size_); }
    size_t restSize() const { return at_ < size_ ? size_ - at_ : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Stops the run with a report the fuzzer keeps, when a promise of the code does not hold.
#define FUZZ_CHECK(condition)                                                        \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)
