#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "output/FileWriter.h"
#include "support/TestSupport.h"

namespace {

// Sets the process's umask for one test and puts the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(umask(mask)) {}
    ~Umask() { umask(old_); }

private:
    mode_t old_;
};

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void save(const std::string& path, const std::string& text)
{
    FileWriter file;
    ASSERT_FALSE(file.create(path).has_value());
    file.putText(text);
    ASSERT_FALSE(file.commit().has_value());
}

size_t filesIn(const std::string& dir)
{
    return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// The temporary file starts private; the saved file must still get the mode any new file gets.
TEST(FileWriter, ANewFileFollowsTheUmask)
{
    const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}, {0, 0666}};
    for (const auto& [mask, mode] : cases) {
        testsupport::TempDir dir;
        const Umask set(mask);
        save(dir.file("new.bmp"), "BM");
        EXPECT_EQ(modeOf(dir.file("new.bmp")), mode) << std::oct << "umask " << mask;
    }
}

// Saving over a file replaces its bytes, not the permissions its owner gave it.
TEST(FileWriter, AnExistingFileKeepsItsMode)
{
    const Umask set(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0666)}) {
        testsupport::TempDir dir;
        const std::string path = dir.file("old.ppm");
        testsupport::writeFile(path, std::string("old"));
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        save(path, "new");
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        const std::vector<uint8_t> bytes = testsupport::readFile(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
        EXPECT_EQ(filesIn(dir.path()), 1u) << "the temporary file is gone";
    }
}

// A save that never commits leaves the old file as it was, and nothing beside it.
TEST(FileWriter, AnAbandonedSaveLeavesTheOldFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("keep.pgm");
    testsupport::writeFile(path, std::string("old"));
    {
        FileWriter file;
        ASSERT_FALSE(file.create(path).has_value());
        file.putText("half");
    }
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    EXPECT_EQ(filesIn(dir.path()), 1u);

    FileWriter missing;
    const auto error = missing.create(dir.file("no/such/dir.pgm"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text, dir.file("no/such/dir.pgm") + ": No such file or directory");
}

// A save's error text, or "" when it was written.
std::string trySave(const std::string& path, const std::string& text)
{
    FileWriter file;
    if (auto error = file.create(path))
        return error->text;
    file.putText(text);
    if (auto error = file.commit())
        return error->text;
    return "";
}

std::string contentOf(const std::string& path)
{
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

bool isLink(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A folder every user may write in, for saves made as an ordinary user.
struct OpenDir : testsupport::TempDir {
    OpenDir() { chmod(path().c_str(), 0777); }
};

// A link is followed to the file it ends at, which is replaced; the links stay links.
TEST(FileWriter, LinksAreFollowedToTheirFinalTarget)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;   // link, its text
        const char* target;   // where the bytes must land
        bool targetExists;
    };
    const Case cases[] = {
        {"one link", {{"a.ppm", "real.ppm"}}, "real.ppm", true},
        {"two links", {{"a.ppm", "b.ppm"}, {"b.ppm", "real.ppm"}}, "real.ppm", true},
        {"into a folder", {{"a.ppm", "sub/real.ppm"}}, "sub/real.ppm", true},
        {"relative to the link's folder", {{"sub/a.ppm", "real.ppm"}}, "sub/real.ppm", true},
        {"dangling", {{"a.ppm", "new.ppm"}}, "new.ppm", false},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        std::filesystem::create_directory(dir.file("sub"));
        if (c.targetExists)
            testsupport::writeFile(dir.file(c.target), std::string("old"));
        for (const auto& [link, text] : c.links)
            ASSERT_EQ(symlink(text, dir.file(link).c_str()), 0);
        const std::string first = dir.file(c.links.front().first);
        EXPECT_EQ(trySave(first, "new"), "") << c.name;
        EXPECT_EQ(contentOf(dir.file(c.target)), "new") << c.name;
        for (const auto& link : c.links)
            EXPECT_TRUE(isLink(dir.file(link.first))) << c.name << ": " << link.first;
        size_t entries = 0;   // the links, the target and the folder "sub"
        for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, c.links.size() + 2) << c.name << ": no temporary is left";
    }
}

// A FIFO is written into, never replaced by a plain file; the same through a link.
TEST(FileWriter, AFifoIsWrittenDirectly)
{
    for (const bool throughLink : {false, true}) {
        testsupport::TempDir dir;
        const std::string fifo = dir.file("pipe");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string name = fifo;
        if (throughLink) {
            name = dir.file("link.yuv");
            ASSERT_EQ(symlink("pipe", name.c_str()), 0);
        }
        // Opened for reading and writing, the FIFO never blocks the test, whatever the save does.
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        std::atomic<bool> saved{false};
        std::string received;
        std::thread reader([&] {
            char chunk[4096];
            for (;;) {
                const bool last = saved.load();
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n > 0)
                    received.append(chunk, size_t(n));
                else if (last)
                    break;
                else
                    usleep(1000);
            }
        });
        const std::string text(200000, 'x');   // more than the pipe holds
        EXPECT_EQ(trySave(name, text), "");
        saved = true;
        reader.join();
        ::close(fd);
        EXPECT_EQ(received.size(), text.size());
        struct stat st {};
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is still a FIFO";
        EXPECT_EQ(filesIn(dir.path()), throughLink ? 2u : 1u);
    }
}

// A device is written into, and what it refuses is reported in the system's words. Done as an
// ordinary user, so that a faulty save could never replace the machine's device files.
TEST(FileWriter, DevicesAreWrittenDirectlyAndReportTheirErrors)
{
    struct Case {
        const char* device;
        const char* error;
    };
    const Case cases[] = {{"/dev/null", ""}, {"/dev/full", "No space left on device"}};
    for (const Case& c : cases) {
        OpenDir dir;
        const std::string link = dir.file("out.png");
        ASSERT_EQ(symlink(c.device, link.c_str()), 0);
        for (const std::string& name : {std::string(c.device), link}) {
            const testsupport::ChildResult r =
                testsupport::inChild([&] { return trySave(name, std::string(100000, 'x')); });
            ASSERT_TRUE(r.exitedWell());
            EXPECT_EQ(r.text, *c.error ? name + ": " + c.error : std::string()) << name;
            struct stat st {};
            ASSERT_EQ(stat(c.device, &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.device;
        }
        EXPECT_TRUE(isLink(link));
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
}

// Standard output reached by its name is written as it stands, whatever it leads to.
TEST(FileWriter, StandardOutputByItsNameIsWrittenInPlace)
{
    OpenDir dir;
    const std::string captured = dir.file("captured");
    const testsupport::ChildResult r = testsupport::inChild([&] {
        const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0)
            return std::string("no output");
        return trySave("/dev/stdout", "through standard output");
    });
    ASSERT_TRUE(r.exitedWell());
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(contentOf(captured), "through standard output");
    EXPECT_EQ(filesIn(dir.path()), 1u);
    EXPECT_TRUE(isLink("/dev/stdout"));
}

// As cp: a read-only file is not replaced by an ordinary user; a writable file in a read-only
// folder is written in place, and when the new bytes cannot all be stored the old ones stay.
TEST(FileWriter, PermissionsOfTheFileAndItsFolderAreRespected)
{
    OpenDir dir;
    const std::string readOnly = dir.file("ro.ppm");
    testsupport::writeFile(readOnly, std::string("old"));
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    testsupport::ChildResult r = testsupport::inChild([&] { return trySave(readOnly, "new"); });
    ASSERT_TRUE(r.exitedWell());
    EXPECT_EQ(r.text, readOnly + ": Permission denied");
    EXPECT_EQ(contentOf(readOnly), "old");
    EXPECT_EQ(modeOf(readOnly), mode_t(0444));

    const std::string folder = dir.file("locked");
    const std::string inside = folder + "/w.ppm";
    std::filesystem::create_directory(folder);
    testsupport::writeFile(inside, std::string("a longer old text"));
    ASSERT_EQ(chmod(inside.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(stat(inside.c_str(), &before), 0);
    r = testsupport::inChild([&] { return trySave(inside, "new"); });
    ASSERT_TRUE(r.exitedWell());
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(contentOf(inside), "new");
    struct stat after {};
    ASSERT_EQ(stat(inside.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(filesIn(folder), 1u);

    r = testsupport::inChild([&] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return trySave(inside, std::string(100000, 'x'));
    });
    ASSERT_TRUE(r.exitedWell());
    EXPECT_EQ(r.text, inside + ": File too large");
    EXPECT_EQ(contentOf(inside), "new") << "nothing of the old file changed";

    r = testsupport::inChild([&] { return trySave(folder + "/new.ppm", "new"); });
    EXPECT_EQ(r.text, folder + "/new.ppm: Permission denied");
    chmod(folder.c_str(), 0755);
}

// The temporary's name stays within the folder's limit however long the target's name is.
TEST(FileWriter, LongNamesAreSaved)
{
    for (const size_t length : {size_t(240), size_t(244), size_t(245), size_t(251), size_t(255)}) {
        testsupport::TempDir dir;
        const std::string path = dir.file(std::string(length - 4, 'n') + ".ppm");
        EXPECT_EQ(trySave(path, "new"), "") << length;
        EXPECT_EQ(contentOf(path), "new") << length;
        EXPECT_EQ(filesIn(dir.path()), 1u) << length;
        EXPECT_EQ(trySave(path, "newer"), "") << length;
        EXPECT_EQ(contentOf(path), "newer") << length;
    }
    // Names of two-byte characters: the temporary's shortened name still ends on a whole one.
    for (const size_t characters : {size_t(120), size_t(122), size_t(125), size_t(126)}) {
        testsupport::TempDir dir;
        std::string name = "x";   // the characters start at odd bytes: a plain cut would split one
        for (size_t k = 0; k < characters; ++k)
            name += "\xC3\xA9";   // é
        name += ".v";
        FileWriter file;
        ASSERT_FALSE(file.create(dir.file(name)).has_value()) << characters;
        const std::string temporary = file.temporaryName().substr(dir.path().size() + 1);
        EXPECT_LE(temporary.size(), 255u) << characters;
        const size_t suffix = temporary.rfind(".tmp-");
        ASSERT_NE(suffix, std::string::npos);
        const std::string kept = temporary.substr(0, suffix);
        EXPECT_EQ(kept, name.substr(0, kept.size())) << characters;
        EXPECT_TRUE(kept.size() == name.size() || kept.size() % 2 == 1) << characters << ": cut inside a character";
        file.putText("new");
        ASSERT_FALSE(file.commit().has_value());
        EXPECT_EQ(contentOf(dir.file(name)), "new") << characters;
    }
}

// A file size limit ends the save with the system's words, not the process; nothing is left.
TEST(FileWriter, AFileSizeLimitIsReportedAndTheTemporaryRemoved)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("big.bmp");
    testsupport::writeFile(path, std::string("old"));
    const testsupport::ChildResult r = testsupport::inChild(
        [&] {
            const rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            return trySave(path, std::string(200000, 'x'));
        },
        false);
    ASSERT_TRUE(r.exitedWell()) << "status " << r.status;
    EXPECT_EQ(r.text, path + ": File too large");
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

// A save broken off by a signal that ends the process leaves the old file and no temporary.
TEST(FileWriter, SignalsThatEndTheProcessRemoveTheTemporary)
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        testsupport::TempDir dir;
        const std::string path = dir.file("keep.koa");
        testsupport::writeFile(path, std::string("old"));
        const testsupport::ChildResult r = testsupport::inChild(
            [&] {
                FileWriter file;
                if (auto error = file.create(path))
                    return error->text;
                file.putText(std::string(200000, 'x'));
                ::kill(getpid(), sig);
                return std::string("still alive");
            },
            false);
        EXPECT_TRUE(r.killedBy(sig)) << strsignal(sig) << ": status " << r.status << " " << r.text;
        EXPECT_EQ(contentOf(path), "old") << strsignal(sig);
        EXPECT_EQ(filesIn(dir.path()), 1u) << strsignal(sig);
    }
}

// Something that is neither a file nor a writable thing is refused in the system's words.
TEST(FileWriter, AFolderIsNotReplaced)
{
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    EXPECT_EQ(trySave(dir.file("sub"), "x"), dir.file("sub") + ": Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_EQ(trySave(dir.file("loop"), "x"), dir.file("loop") + ": Too many levels of symbolic links");
}

} // namespace
