#pragma once
// A picture file open for reading; failures carry the system's text.

#include <cstdint>
#include <string>

class PictureFile {
public:
    PictureFile() = default;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    ~PictureFile() { close(); }

    // Opens a regular file for reading; on failure error receives the system's description
    // (or says that it is no regular file).
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    void close();
    // Reads up to n bytes; returns the count read, or -1 on an error.
    int64_t read(void* buffer, int64_t n);
    bool seek(int64_t position);
    int64_t length() const;   // -1 on an error
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};
