#include "output/FileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kBufferSize = 1 << 16;

FileError systemError(int code, const std::string& path)
{
    return FileError{path + ": " + std::strerror(code)};
}
} // namespace

FileWriter::~FileWriter() { abandon(); }

std::optional<FileError> FileWriter::create(const std::string& path)
{
    abandon();
    if (path.empty())
        return FileError{std::string("No file name: ") + std::strerror(ENOENT)};
    target_ = path;
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmp-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);   // includes the terminating zero
    fd_ = mkstemp(name.data());
    if (fd_ < 0)
        return systemError(errno, path);
    temporary_ = name.data();
    // mkstemp makes the file private; give it the permissions a new file normally has.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat existing {};
    const mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~mask);
    fchmod(fd_, mode);
    error_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return std::nullopt;
}

bool FileWriter::flush()
{
    size_t done = 0;
    while (done < buffer_.size() && error_ == 0) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
        } else {
            done += size_t(n);
        }
    }
    buffer_.clear();
    return error_ == 0;
}

void FileWriter::write(const void* data, size_t n)
{
    if (fd_ < 0 || error_ != 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const size_t room = kBufferSize - buffer_.size();
        const size_t take = n < room ? n : room;
        buffer_.insert(buffer_.end(), p, p + take);
        p += take;
        n -= take;
        if (buffer_.size() == kBufferSize && !flush())
            return;
    }
}

void FileWriter::putU16(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    write(b, 2);
}

void FileWriter::putU32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    write(b, 4);
}

std::optional<FileError> FileWriter::commit()
{
    if (fd_ < 0)
        return FileError{target_ + ": " + std::strerror(EBADF)};
    flush();
    if (error_ == 0 && fsync(fd_) != 0 && errno != EINVAL)
        error_ = errno;
    if (::close(fd_) != 0 && error_ == 0)
        error_ = errno;
    fd_ = -1;
    if (error_ == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0)
        error_ = errno;
    if (error_ != 0) {
        const FileError e = systemError(error_, target_);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return e;
    }
    temporary_.clear();
    return std::nullopt;
}

void FileWriter::abandon()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.clear();
}
