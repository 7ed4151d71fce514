#include "cli/DiskInput.h"

#include <sys/stat.h>

#include "image/PictureFile.h"
#include "output/D64Image.h"
#include "output/Vic2Program.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isDiskImageName(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".d64";
}

// A name as typed against one in the directory: PETSCII's upper-case letters are ASCII's, and a
// name typed in lower case means the same.
bool sameName(const std::string& typed, const std::string& petscii)
{
    if (typed.size() != petscii.size())
        return false;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char t = typed[i] >= 'a' && typed[i] <= 'z' ? char(typed[i] - 'a' + 'A') : typed[i];
        if (t != petscii[i])
            return false;
    }
    return true;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

} // namespace

std::optional<DiskInputName> diskInputName(const std::string& path)
{
    if (exists(path))
        return std::nullopt;
    for (size_t colon = path.find(':'); colon != std::string::npos; colon = path.find(':', colon + 1)) {
        const std::string image = path.substr(0, colon);
        if (isDiskImageName(image) && exists(image))
            return DiskInputName{image, path.substr(colon + 1)};
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> readDiskInput(const DiskInputName& input, std::string& error)
{
    std::string text, why;
    const WholeRead read = readWholeFile(input.image, d64::kImageBytes, text, why);
    if (read != WholeRead::Read && read != WholeRead::TooLarge) {
        error = input.image + ": " + why;
        return std::nullopt;
    }
    const std::vector<uint8_t> image(text.begin(), text.end());
    const std::optional<DiskListing> listing =
        read == WholeRead::Read ? readD64(image) : std::optional<DiskListing>();
    if (!listing) {
        error = input.image + " is no D64 disk image (" + std::to_string(d64::kImageBytes) +
                " bytes, its directory on track 18)";
        return std::nullopt;
    }
    for (const DiskEntry& entry : listing->entries) {
        if (!sameName(input.name, entry.name))
            continue;
        std::optional<std::vector<uint8_t>> bytes = extractD64(image, entry);
        if (!bytes) {
            error = quoted(entry.name) + " on " + input.image + " cannot be read: its chain of sectors is broken";
            return std::nullopt;
        }
        if (std::optional<std::vector<uint8_t>> picture = pictureFileOfProgram(*bytes))
            return picture;
        return bytes;
    }
    std::string names;
    for (const DiskEntry& entry : listing->entries)
        names += (names.empty() ? "" : ", ") + quoted(entry.name);
    error = input.image + " holds no file " + quoted(input.name) +
            (names.empty() ? std::string(": the disk is empty") : "; it holds " + names);
    return std::nullopt;
}
