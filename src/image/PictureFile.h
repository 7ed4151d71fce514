#pragma once
// A picture file open for reading; failures carry the system's text.

#include <cstdint>
#include <functional>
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

enum class WholeRead {
    Read,        // bytes hold the file
    NotOpened,   // missing, unreadable, or no regular file
    TooLarge,    // larger than the limit
    Failed,      // a read failed
    Stopped,     // stop said so
};

// Reads the whole of a file opened as a picture is (a regular file only, never waiting for a
// writer) into bytes, when it holds at most maxBytes. stop, when given, is asked between chunks
// and ends the read when it says so. Unless Read, error holds why: the system's description,
// "Not a regular file", the limit ("File too large to read (more than 16 MiB)") or
// "Interrupted".
WholeRead readWholeFile(const std::string& path, int64_t maxBytes, std::string& bytes, std::string& error,
                        const std::function<bool()>& stop = {});
