#include "output/FileWriter.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kBufferSize = 1 << 16;
constexpr char kTemporarySuffix[] = ".tmp-XXXXXX";
constexpr size_t kSuffixLength = sizeof kTemporarySuffix - 1;
constexpr int kMaxLinks = 40;   // as the kernel allows

FileError systemError(int code, const std::string& path)
{
    return FileError{path + ": " + std::strerror(code)};
}

// The temporaries being written, for the signal handler. A slot is free (0), being filled
// (1) or holds a name to remove (2); only atomics and fixed arrays, so the handler may read them.
constexpr int kCleanupSlots = 16;
std::atomic<int> slotState[kCleanupSlots];
char slotName[kCleanupSlots][PATH_MAX];

void removeTemporaries(int sig)
{
    for (int i = 0; i < kCleanupSlots; ++i)
        if (slotState[i].load() == 2)
            ::unlink(slotName[i]);
    // The handler was reset to the default on entry: the signal ends the process as it would have.
    ::raise(sig);
}

void prepareSignals()
{
    static const bool done = [] {
        // Past a file size limit, write() fails with EFBIG instead of the process being killed.
        std::signal(SIGXFSZ, SIG_IGN);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
                continue;   // ignored (nohup) or handled by someone else: left as it is
            struct sigaction action {};
            action.sa_handler = removeTemporaries;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(sig, &action, nullptr);
        }
        return true;
    }();
    (void)done;
}

int claimSlot(const std::string& name)
{
    if (name.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kCleanupSlots; ++i) {
        int expected = 0;
        if (slotState[i].compare_exchange_strong(expected, 1)) {
            std::memcpy(slotName[i], name.c_str(), name.size() + 1);
            slotState[i].store(2);
            return i;
        }
    }
    return -1;   // more saves at once than slots: the save works, only without the cleanup
}

void releaseSlot(int& slot)
{
    if (slot >= 0)
        slotState[slot].store(0);
    slot = -1;
}

std::string folderOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// Follows symbolic links from path to the name they end at (which may not exist yet).
// viaDescriptor tells that a link of /proc (as /dev/stdout is) was passed: its text is only a
// description of an open file. Returns 0 or an errno.
int finalTarget(const std::string& path, std::string& name, bool& viaDescriptor)
{
    name = path;
    viaDescriptor = false;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(name.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (hops == kMaxLinks)
            return ELOOP;
        if (name.compare(0, 6, "/proc/") == 0)
            viaDescriptor = true;
        char text[PATH_MAX];
        const ssize_t n = readlink(name.c_str(), text, sizeof text - 1);
        if (n < 0)
            return errno;
        text[n] = 0;
        if (text[0] == '/')
            name = text;
        else
            name = (name.find('/') == std::string::npos ? std::string() : folderOf(name) + "/") + text;
    }
}

} // namespace

FileWriter::~FileWriter() { abandon(); }

std::optional<FileError> FileWriter::create(const std::string& path)
{
    abandon();
    if (path.empty())
        return FileError{std::string("No file name: ") + std::strerror(ENOENT)};
    prepareSignals();
    path_ = path;
    error_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);

    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return systemError(errno, path);
    if (exists && S_ISDIR(st.st_mode))
        return systemError(EISDIR, path);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a FIFO is written as it is; replacing it would put a plain file in its place.
        fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            return systemError(errno, path);
        mode_ = Mode::Direct;
        return std::nullopt;
    }

    bool viaDescriptor = false;
    if (const int code = finalTarget(path, target_, viaDescriptor))
        return systemError(code, path);
    if (exists) {
        // Refused as cp refuses it: a file its owner made read-only is not replaced.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            return systemError(errno, path);
        struct stat probed {};
        if (viaDescriptor || fstat(probe, &probed) != 0 || probed.st_dev != st.st_dev ||
            probed.st_ino != st.st_ino) {
            // An open file reached through /proc (standard output sent to a file) is written as
            // cp writes it: truncated and filled, the descriptors on it staying valid.
            ::close(probe);
            fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0)
                return systemError(errno, path);
            mode_ = Mode::Direct;
            return std::nullopt;
        }
        const int code = openTemporary(target_, st.st_mode & 07777);
        if (code == EACCES || code == EPERM) {
            // The folder takes no new file, but the file itself may be written.
            fd_ = probe;
            mode_ = Mode::InPlace;
            return std::nullopt;
        }
        ::close(probe);
        if (code != 0)
            return systemError(code, path);
        return std::nullopt;
    }
    // mkstemp makes the file private; give it the permissions a new file normally has.
    const mode_t mask = umask(0);
    umask(mask);
    if (const int code = openTemporary(target_, 0666 & ~mask))
        return systemError(code, path);
    return std::nullopt;
}

int FileWriter::openTemporary(const std::string& name, mode_t mode)
{
    // The temporary's name must fit the folder's limit however long the target's name is.
    const std::string folder = folderOf(name);
    const size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const size_t maxName = limit > long(kSuffixLength) ? size_t(limit) : 255;
    if (base.size() + kSuffixLength > maxName) {
        // Cut before a character, not inside one: some file systems take only whole UTF-8.
        size_t cut = maxName - kSuffixLength;
        while (cut > 0 && (uint8_t(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    std::string pattern = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + base;
    pattern += kTemporarySuffix;
    // Masked while the name is made and registered, so a signal never leaves an unknown file.
    sigset_t block, previous;
    sigemptyset(&block);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&block, sig);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    const int code = errno;
    if (fd_ >= 0)
        cleanupSlot_ = claimSlot(pattern);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd_ < 0)
        return code;
    temporary_ = pattern;
    mode_ = Mode::Replace;
    fchmod(fd_, mode);
    return 0;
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
    if (mode_ == Mode::InPlace) {
        // Held until commit: the old bytes stay until all the new ones are known.
        buffer_.insert(buffer_.end(), p, p + n);
        return;
    }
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

int FileWriter::commitInPlace()
{
    const off_t size = off_t(buffer_.size());
    // Reserving the room first means a full disc or a size limit fails before an old byte changes.
    if (size > 0) {
        const int code = posix_fallocate(fd_, 0, size);
        if (code != 0 && code != EOPNOTSUPP && code != EINVAL)
            return code;
    }
    size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done, off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += size_t(n);
    }
    buffer_.clear();
    return ftruncate(fd_, size) != 0 ? errno : 0;
}

std::optional<FileError> FileWriter::commit()
{
    if (fd_ < 0)
        return FileError{path_ + ": " + std::strerror(EBADF)};
    if (mode_ == Mode::InPlace) {
        if (error_ == 0)
            error_ = commitInPlace();
    } else {
        flush();
    }
    // Devices and pipes cannot be synced (EINVAL); what they took is all they get.
    if (error_ == 0 && fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        error_ = errno;
    if (::close(fd_) != 0 && error_ == 0)
        error_ = errno;
    fd_ = -1;
    if (error_ == 0 && mode_ == Mode::Replace && std::rename(temporary_.c_str(), target_.c_str()) != 0)
        error_ = errno;
    if (error_ == 0)
        temporary_.clear();   // it is the target now
    forgetTemporary();
    if (error_ != 0)
        return systemError(error_, path_);
    return std::nullopt;
}

void FileWriter::forgetTemporary()
{
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    releaseSlot(cleanupSlot_);
    temporary_.clear();
    buffer_.clear();
}

void FileWriter::abandon()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    forgetTemporary();
}
