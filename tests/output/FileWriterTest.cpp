#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0444)}) {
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

} // namespace
