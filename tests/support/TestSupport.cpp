#include "support/TestSupport.h"

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/YuvImage.h"

namespace testsupport {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "pictavorn-test-XXXXXX").string();
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool ChildResult::exitedWell() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

bool ChildResult::killedBy(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

ChildResult inChild(const std::function<std::string()>& body, bool ordinaryUser)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        if (ordinaryUser && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(3);
        }
        const std::string text = body();
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(pipeEnds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                _exit(4);
            done += size_t(n);
        }
        _exit(0);
    }
    ::close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.text.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    waitpid(child, &result.status, 0);
    return result;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fillImage(CYuvImage& image, int width, int height, uint8_t y, int8_t u, int8_t v)
{
    image.Allocate(width, height);
    const size_t n = size_t(width) * size_t(height);
    std::memset(image.yPlane, y, n);
    std::memset(image.uPlane, u, n);
    std::memset(image.vPlane, v, n);
    image.valid = 1;
}

void fillWaves(CYuvImage& image, int width, int height)
{
    fillImage(image, width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = image.index(x, y);
            image.yPlane[i] = uint8_t(128 + 100 * std::sin(x * 0.21) * std::cos(y * 0.13));
            image.uPlane[i] = int8_t(40 * std::cos(x * 0.05 + y * 0.02));
            image.vPlane[i] = int8_t(35 * std::sin(y * 0.07 - x * 0.01));
        }
}

bool fillNoise(CYuvImage& image, int width, int height, uint32_t seed, int chromaMin, int chromaMax)
{
    if (!image.Allocate(width, height))
        return false;
    uint32_t s = seed;
    auto next = [&s](int lo, int hi) {
        s = s * 1664525u + 1013904223u;
        return lo + int((s >> 8) % uint32_t(hi - lo + 1));
    };
    const bool colour = chromaMin != 0 || chromaMax != 0;
    for (int i = 0; i < width * height; ++i) {
        image.yPlane[i] = uint8_t(next(0, 255));
        image.uPlane[i] = int8_t(colour ? next(chromaMin, chromaMax) : 0);
        image.vPlane[i] = int8_t(colour ? next(chromaMin, chromaMax) : 0);
    }
    image.valid = 1;
    return true;
}

std::vector<uint8_t> planesOf(const CYuvImage& image)
{
    const size_t n = size_t(image.width) * size_t(image.height);
    std::vector<uint8_t> all(image.yPlane, image.yPlane + n);
    all.insert(all.end(), reinterpret_cast<const uint8_t*>(image.uPlane),
               reinterpret_cast<const uint8_t*>(image.uPlane) + n);
    all.insert(all.end(), reinterpret_cast<const uint8_t*>(image.vPlane),
               reinterpret_cast<const uint8_t*>(image.vPlane) + n);
    return all;
}

std::string sourcePath(const std::string& relative) { return std::string(PICTAVORN_SOURCE_DIR) + "/" + relative; }

} // namespace testsupport
