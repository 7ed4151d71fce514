#include "output/FileKinds.h"

#include <cctype>

#include "output/SaveSettings.h"

namespace {

// Commodore kinds join as rows of their choice (VIC-II, VDC) when their writers come.
constexpr FileKind kKinds[] = {
    {"bmp", SaveColourBmp, "bmp", SaveChoice::Colour24, "Windows Bitmap", "24-bit colour BMP"},
    {"bmp", SaveGreyBmp, "bmp8", SaveChoice::Grey8, "Windows Bitmap", "8-bit grey BMP"},
    {"ppm", SavePpm, "ppm", SaveChoice::Colour24, "Linux Bitmap", "24-bit colour PPM"},
    {"pgm", SavePgm, "pgm", SaveChoice::Grey8, "Linux Bitmap", "8-bit grey PGM"},
};

bool sameIgnoringCase(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return !a[i] && i == b.size();
}

} // namespace

std::span<const FileKind> fileKinds() { return kKinds; }

const FileKind* fileKindByFormatName(const std::string& name)
{
    for (const FileKind& k : kKinds)
        if (k.formatName && sameIgnoringCase(k.formatName, name))
            return &k;
    return nullptr;
}

const FileKind* fileKindByExtension(const std::string& extension)
{
    for (const FileKind& k : kKinds)
        if (sameIgnoringCase(k.extension, extension))
            return &k;
    return nullptr;
}

const FileKind* fileKindBySaveType(int saveType)
{
    for (const FileKind& k : kKinds)
        if (k.saveType == saveType)
            return &k;
    return nullptr;
}

const FileKind* fileKindByExtension(SaveChoice choice, const std::string& extension)
{
    for (const FileKind& k : kKinds)
        if (k.choice == choice && sameIgnoringCase(k.extension, extension))
            return &k;
    return nullptr;
}

std::string saveDialogFilter(SaveChoice choice)
{
    std::string filter;
    for (const FileKind& k : kKinds)
        if (k.choice == choice)
            filter += (filter.empty() ? "" : ";;") + std::string(k.filterName) + " (*." + k.extension + ")";
    return filter.empty() ? "All files (*)" : filter;
}

ProposedExtension proposedExtension(SaveChoice choice, const std::string& lastExtension)
{
    ProposedExtension first;
    int index = 0;
    for (const FileKind& k : kKinds) {
        if (k.choice != choice)
            continue;
        if (sameIgnoringCase(k.extension, lastExtension))
            return {k.extension, index};
        if (index == 0)
            first.extension = k.extension;
        ++index;
    }
    return first;
}
