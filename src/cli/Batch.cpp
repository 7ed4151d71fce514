#include "cli/Batch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/Interrupt.h"
#include "cli/Options.h"
#include "cli/TemporaryFolder.h"
#include "image/PictureFile.h"
#include "workspace/FileNames.h"
#include "output/D64Image.h"
#include "output/FileWriter.h"
#include "output/Layouts.h"
#include "output/Vic2Program.h"
#include "output/SaveSettings.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

bool rasterLayout(const LayoutDescriptor& layout)
{
    return layout.family == LayoutFamily::Colour24 || layout.family == LayoutFamily::Grey8;
}

// The extension of the files written: the format's, or its name for a format that has none;
// without --format the input's own when it names a raster format, else Koala's.
std::string outputExtension(const ConvertOptions& o, const std::string& input)
{
    if (o.program)
        return "prg";
    if (o.format) {
        const LayoutDescriptor& layout = layoutOf(*o.format);
        return *layout.extension ? layout.extension : layout.formatName;
    }
    const std::string own = fs::path(input).extension().string();
    const LayoutDescriptor* layout = own.size() > 1 ? layoutByExtension(own.substr(1)) : nullptr;
    if (!layout || !rasterLayout(*layout))
        return layoutOf(SaveType::Koala).extension;
    return own.substr(1);
}

// One running picture: its process and the files that hold what it printed.
struct Running {
    size_t job;
    int out;
    int err;
};

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    return text;
}

// Why a picture failed, in one line: its convert's messages without the program's prefix and
// the input's name, which the status line shows already.
std::string failureReason(const std::string& messages, const std::string& input, int status)
{
    std::string reason;
    size_t start = 0;
    while (start < messages.size()) {
        size_t end = messages.find('\n', start);
        if (end == std::string::npos)
            end = messages.size();
        std::string line = messages.substr(start, end - start);
        start = end + 1;
        for (const std::string& prefix : {std::string("pictavorn: convert: "), input + ": "})
            if (line.compare(0, prefix.size(), prefix) == 0)
                line.erase(0, prefix.size());
        if (line.empty())
            continue;
        reason += (reason.empty() ? "" : "; ") + line;
    }
    if (!reason.empty())
        return reason;
    if (WIFSIGNALED(status))
        return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               ")";
    return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// The words of one picture's convert: the options as given, then its input and output after
// "--", so that names starting with a dash stay names.
std::vector<std::string> convertWords(const ConvertOptions& o, const BatchJob& job)
{
    // Each picture keeps to one core: the batch runs one a core.
    std::vector<std::string> words = o.passThrough;
    words.insert(words.end(), {"--jobs", "1", "--", job.input, job.output});
    return words;
}

// A file a picture's convert wrote; empty when it cannot be read, is no regular file or is
// larger than any picture file.
std::vector<uint8_t> readBytes(const std::string& path)
{
    constexpr int64_t kMaxWrittenBytes = int64_t(16) << 20;
    std::string text, error;
    if (readWholeFile(path, kMaxWrittenBytes, text, error) != WholeRead::Read)
        return {};
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string fullDiskText(const std::string& disk, const DiskFull& full)
{
    if (full.files > d64::kMaxFiles)
        return disk + ": " + std::to_string(full.files) + " files do not fit a directory of " +
               std::to_string(d64::kMaxFiles);
    return disk + ": the disk is full: the pictures need " + std::to_string(full.blocksNeeded) + " blocks, " +
           std::to_string(full.blocksFree) + " are free";
}

} // namespace

int availableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

bool planBatch(const ConvertOptions& o, std::vector<BatchJob>& jobs, std::string& error)
{
    jobs.clear();
    std::map<std::string, size_t> byOutput;
    for (const std::string& input : o.inputs) {
        const std::string extension = outputExtension(o, input);
        const std::string output = (fs::path(o.outputDir) / (fs::path(input).stem().string() + "." + extension)).string();
        // Two names that differ only in the folder would write one file twice.
        const std::string key = fs::path(output).lexically_normal().string();
        if (auto it = byOutput.find(key); it != byOutput.end()) {
            error = inQuotes(jobs[it->second].input) + " and " + inQuotes(input) + " would both be written to " +
                    inQuotes(output);
            return false;
        }
        if (sameFile(input, output)) {
            error = inQuotes(input) + " would be written over itself: choose another --output-dir";
            return false;
        }
        // What one picture's convert would refuse is refused before any picture starts.
        std::vector<std::string> words = convertWords(o, {input, output, {}, false});
        ConvertOptions one;
        if (!parseConvertArguments(words, one, error))
            return false;
        byOutput.emplace(key, jobs.size());
        jobs.push_back({input, output, {}, false});
    }
    return true;
}

int runBatch(const ConvertOptions& given, const std::string& program, std::ostream& out, std::ostream& err)
{
    // A disk image: the pictures go to a folder of their own first, runnable Koala programs
    // unless a format is asked for, then onto the disk.
    const std::string disk = isDiskImageName(given.outputDir) ? given.outputDir : std::string();
    ConvertOptions o = given;
    std::optional<TemporaryFolder> folder;
    if (!disk.empty()) {
        folder.emplace();
        if (folder->path().empty()) {
            err << "pictavorn: convert: " << disk << ": no temporary folder: " << std::strerror(errno) << '\n';
            return 1;
        }
        o.outputDir = folder->path();
        if (!o.format && !o.program) {
            o.program = true;
            o.passThrough.push_back("--prg");
        }
    }
    std::vector<BatchJob> jobs;
    std::string error;
    if (!planBatch(o, jobs, error)) {
        err << "pictavorn: convert: " << error << "  (see pictavorn --help)\n";
        return 2;
    }
    std::vector<std::string> stems;
    for (const BatchJob& job : jobs)
        stems.push_back(fs::path(job.input).stem().string());
    const std::vector<std::string> names = d64::petsciiNames(stems);
    if (!disk.empty()) {
        // Programs have one size: a disk they cannot fit is refused before any picture starts.
        const ProgramRefusal none = ProgramRefusal::None;
        const LayoutDescriptor& layout = layoutOf(o.format ? *o.format : SaveType::Koala);
        if (o.program && programPossible(layout) == none) {
            const DiskFull need{int(jobs.size()) * d64::blocksOf(programBytes(layout)), d64::kFreeBlocks,
                                int(jobs.size())};
            if (need.blocksNeeded > need.blocksFree || need.files > d64::kMaxFiles) {
                err << "pictavorn: convert: " << fullDiskText(disk, need) << '\n';
                return 1;
            }
        }
        for (size_t i = 0; i < jobs.size(); ++i)
            jobs[i].shown = disk + ":" + names[i];
    } else {
        std::error_code ec;
        fs::create_directories(o.outputDir, ec);
        if (ec || !fs::is_directory(o.outputDir, ec)) {
            err << "pictavorn: convert: --output-dir: cannot make the folder " << inQuotes(o.outputDir)
                << (ec ? ": " + ec.message() : std::string(": a file of that name is in the way")) << '\n';
            return 1;
        }
    }

    const size_t width = std::min(jobs.size(), size_t(o.jobs > 0 ? o.jobs : availableCores()));
    catchInterrupt(false);
    std::map<pid_t, Running> running;
    size_t next = 0, written = 0, failed = 0;
    bool passedOn = false;

    // False when the system has no process to spare now while a picture is running: the job
    // waits for that one to end and is started again.
    auto start = [&](size_t job) {
        std::vector<std::string> words = {program, "convert"};
        const std::vector<std::string> rest = convertWords(o, jobs[job]);
        words.insert(words.end(), rest.begin(), rest.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        const int outFd = memfd_create("pictavorn-out", MFD_CLOEXEC);
        const int errFd = memfd_create("pictavorn-err", MFD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
        pid_t pid = -1;
        const int spawnError = outFd < 0 || errFd < 0
                                   ? errno
                                   : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        const bool retry = spawnError == EAGAIN && !running.empty();
        if (spawnError != 0 && !retry) {
            out << "failed " << jobs[job].input << ": cannot start " << program << ": " << std::strerror(spawnError)
                << '\n';
            ++failed;
        }
        if (spawnError != 0) {
            for (int fd : {outFd, errFd})
                if (fd >= 0)
                    close(fd);
            return !retry;
        }
        running.emplace(pid, Running{job, outFd, errFd});
        return true;
    };

    auto finish = [&](pid_t pid, int status) {
        auto it = running.find(pid);
        if (it == running.end())
            return;
        const Running r = it->second;
        running.erase(it);
        BatchJob& job = jobs[r.job];
        const std::string printed = readAll(r.out);
        const std::string messages = readAll(r.err);
        close(r.out);
        close(r.err);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            ++written;
            out << "ok " << job.input << " -> " << (job.shown.empty() ? job.output : job.shown) << '\n' << printed;
            job.written = true;
            err << messages;
        } else {
            ++failed;
            out << "failed " << job.input << ": " << failureReason(messages, job.input, status) << '\n';
        }
        out.flush();
    };

    while (!running.empty() || (next < jobs.size() && !interrupted())) {
        while (!interrupted() && running.size() < width && next < jobs.size() && start(next))
            ++next;
        if (running.empty())
            continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid > 0) {
            finish(pid, status);
            continue;
        }
        if (errno != EINTR)
            break;
        // Ctrl-C reaches the pictures from the terminal; a signal sent to the batch alone is
        // passed on, so that each stops cleanly too.
        if (interrupted() && !passedOn) {
            passedOn = true;
            for (const auto& [child, r] : running)
                kill(child, SIGINT);
        }
    }
    const size_t notStarted = jobs.size() - next;
    out << written << " of " << jobs.size() << (jobs.size() == 1 ? " picture" : " pictures") << " written, " << failed
        << " failed";
    if (notStarted > 0)
        out << ", " << notStarted << " not started";
    out << '\n';
    if (interrupted())
        return 130;
    if (!disk.empty() && written > 0) {
        std::vector<DiskFile> files;
        for (size_t i = 0; i < jobs.size(); ++i)
            if (jobs[i].written)
                files.push_back({names[i], readBytes(jobs[i].output)});
        DiskFull full;
        const std::string diskName = d64::petsciiNames({fs::path(disk).stem().string()})[0];
        const std::optional<std::vector<uint8_t>> image = writeD64(diskName, "PV", files, &full);
        if (!image) {
            err << "pictavorn: convert: " << fullDiskText(disk, full) << '\n';
            return 1;
        }
        FileWriter file;
        std::optional<FileError> failure = file.create(disk);
        if (!failure) {
            file.write(image->data(), image->size());
            failure = file.commit();
        }
        if (failure) {
            err << "pictavorn: convert: " << disk << ": " << failure->text << '\n';
            return 1;
        }
        out << disk << ": " << files.size() << (files.size() == 1 ? " file, " : " files, ")
            << readD64(*image)->blocksFree << " blocks free\n";
    }
    return failed > 0 ? 1 : 0;
}
