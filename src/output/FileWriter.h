#pragma once
// Writes a file safely: the bytes go to a temporary file beside the target, which replaces
// the target only when everything was written and closed. A failed save never destroys
// the file that was there. Every writer uses it.
//
// A symbolic link is followed to its final target, which is the file replaced. A target
// that is not a regular file (a device, a FIFO) is written directly and never replaced. A
// read-only target is refused. A writable file in a folder where no temporary can be made
// is written in place, once every byte is known and the room for them is reserved. The
// temporary is removed when the process is ended by SIGINT, SIGTERM or SIGHUP; SIGXFSZ is
// ignored, so a file size limit is reported as "File too large".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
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

    // The name of the temporary file being written, empty when there is none.
    const std::string& temporaryName() const { return temporary_; }

private:
    enum class Mode { Replace, Direct, InPlace };

    bool flush();
    int openTemporary(const std::string& name, mode_t mode);   // 0 or an errno
    int commitInPlace();
    void forgetTemporary();

    std::string path_;        // as given, for messages
    std::string target_;      // the file replaced: the final target of any links
    std::string temporary_;
    Mode mode_ = Mode::Replace;
    int fd_ = -1;
    int error_ = 0;           // first errno met while writing
    int cleanupSlot_ = -1;    // where the signal handler finds the temporary
    std::vector<uint8_t> buffer_;
};
