#include "cli/Batch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <ostream>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/Interrupt.h"
#include "cli/Options.h"
#include "output/Layouts.h"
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
// without --format the input's own when it names a raster format.
bool outputExtension(const ConvertOptions& o, const std::string& input, std::string& extension, std::string& error)
{
    if (o.format) {
        const LayoutDescriptor& layout = layoutOf(*o.format);
        extension = *layout.extension ? layout.extension : layout.formatName;
        return true;
    }
    const std::string own = fs::path(input).extension().string();
    const LayoutDescriptor* layout = own.size() > 1 ? layoutByExtension(own.substr(1)) : nullptr;
    if (!layout || !rasterLayout(*layout)) {
        error = "cannot tell the format for " + inQuotes(input) +
                ": give --format (without it a picture keeps its own extension, .bmp, .ppm or .pgm)";
        return false;
    }
    extension = own.substr(1);
    return true;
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
    std::vector<std::string> words = o.passThrough;
    words.insert(words.end(), {"--", job.input, job.output});
    return words;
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
        std::string extension;
        if (!outputExtension(o, input, extension, error))
            return false;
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
        std::vector<std::string> words = convertWords(o, {input, output});
        ConvertOptions one;
        if (!parseConvertArguments(words, one, error))
            return false;
        byOutput.emplace(key, jobs.size());
        jobs.push_back({input, output});
    }
    return true;
}

int runBatch(const ConvertOptions& o, const std::string& program, std::ostream& out, std::ostream& err)
{
    std::vector<BatchJob> jobs;
    std::string error;
    if (!planBatch(o, jobs, error)) {
        err << "pictavorn: convert: " << error << "  (see pictavorn --help)\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(o.outputDir, ec);
    if (ec || !fs::is_directory(o.outputDir, ec)) {
        err << "pictavorn: convert: --output-dir: cannot make the folder " << inQuotes(o.outputDir)
            << (ec ? ": " + ec.message() : std::string(": a file of that name is in the way")) << '\n';
        return 1;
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
        const BatchJob& job = jobs[r.job];
        const std::string printed = readAll(r.out);
        const std::string messages = readAll(r.err);
        close(r.out);
        close(r.err);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            ++written;
            out << "ok " << job.input << " -> " << job.output << '\n' << printed;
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
    return failed > 0 ? 1 : 0;
}
