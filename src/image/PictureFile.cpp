#include "image/PictureFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PictureFile::open(const std::string& path, std::string& error)
{
    close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : std::strerror(errno);
        ::close(fd);
        return false;
    }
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
