#include "image/PictureFile.h"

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
