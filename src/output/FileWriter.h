#pragma once
// Writes a file safely: the bytes go to a temporary file beside the target, which replaces
// the target only when everything was written and closed. A failed save never destroys
// the file that was there. Every writer uses it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A failure with the system's description of it.
struct FileError {
    std::string text;
};

class FileWriter {
public:
    FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();   // abandons an uncommitted file

    std::optional<FileError> create(const std::string& path);
    void write(const void* data, size_t n);
    void put(uint8_t byte) { write(&byte, 1); }
    void putU16(uint16_t v);   // little-endian
    void putU32(uint32_t v);   // little-endian
    void putText(const std::string& text) { write(text.data(), text.size()); }
    // Flushes, closes and moves the file into place.
    std::optional<FileError> commit();
    void abandon();

private:
    bool flush();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;   // first errno met while writing
    std::vector<uint8_t> buffer_;
};
