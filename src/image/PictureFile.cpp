#include "image/PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PictureFile::open(const std::string& path, std::string& error)
{
    close();
    // Non-blocking, so that a FIFO without a writer cannot hold the open; anything but a
    // regular file is refused before a byte is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    const bool statted = fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        error = !statted ? std::strerror(errno) : S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
        ::close(fd);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

void PictureFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int64_t PictureFile::read(void* buffer, int64_t n)
{
    if (fd_ < 0)
        return -1;
    int64_t total = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (total < n) {
        const ssize_t got = ::read(fd_, p + total, size_t(n - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

bool PictureFile::seek(int64_t position)
{
    return fd_ >= 0 && position >= 0 && ::lseek(fd_, off_t(position), SEEK_SET) == off_t(position);
}

int64_t PictureFile::length() const
{
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

namespace {

std::string sizeText(int64_t bytes)
{
    if (bytes >= (int64_t(1) << 20) && bytes % (int64_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

WholeRead readWholeFile(const std::string& path, int64_t maxBytes, std::string& bytes, std::string& error,
                        const std::function<bool()>& stop)
{
    bytes.clear();
    PictureFile file;
    if (!file.open(path, error))
        return WholeRead::NotOpened;
    const std::string tooLarge = "File too large to read (more than " + sizeText(maxBytes) + ")";
    const int64_t length = file.length();
    if (length > maxBytes) {
        error = tooLarge;
        return WholeRead::TooLarge;
    }
    constexpr int64_t kChunk = 64 * 1024;
    bytes.reserve(size_t(std::max<int64_t>(length, 0)));
    // A file that grows while it is read still ends at the limit.
    for (;;) {
        if (stop && stop()) {
            bytes.clear();
            error = "Interrupted";
            return WholeRead::Stopped;
        }
        const size_t at = bytes.size();
        const int64_t want = std::min(kChunk, maxBytes + 1 - int64_t(at));
        bytes.resize(at + size_t(want));
        const int64_t got = file.read(bytes.data() + at, want);
        if (got < 0) {
            error = std::strerror(errno);
            bytes.clear();
            return WholeRead::Failed;
        }
        bytes.resize(at + size_t(got));
        if (int64_t(bytes.size()) > maxBytes) {
            bytes.clear();
            error = tooLarge;
            return WholeRead::TooLarge;
        }
        if (got < want)
            return WholeRead::Read;
    }
}
