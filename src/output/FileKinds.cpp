/*
 * Keeps the table of file kinds and answers lookups on it by format name, extension, save type or
 * dialog choice. Each lookup walks the rows from the top and returns the first match, so row order
 * decides between kinds that share an extension. The save dialog's filter and its proposed
 * extension come from the same rows, which keeps the filter index in step with the filter text.
 */
#include "output/FileKinds.h"

#include <cctype>

#include "output/SaveSettings.h"

namespace {

// The rows have static storage, so pointers and spans handed out stay valid for the whole run.
// Moving a raster row changes the proposed extension and the filter positions.
constexpr FileKind kKinds[] = {
    {"bmp", SaveColourBmp, "bmp", SaveChoice::Colour24, "Windows Bitmap", "24-bit colour BMP", nullptr},
    {"bmp", SaveGreyBmp, "bmp8", SaveChoice::Grey8, "Windows Bitmap", "8-bit grey BMP", nullptr},
    {"ppm", SavePpm, "ppm", SaveChoice::Colour24, "Linux Bitmap", "24-bit colour PPM", nullptr},
    {"pgm", SavePgm, "pgm", SaveChoice::Grey8, "Linux Bitmap", "8-bit grey PGM", nullptr},
    {"koa", SaveKoala, "koala", SaveChoice::Vic2, "Koala", "VIC-II Koala image", "kla"},
    {"dd", SaveDoodle, "doodle", SaveChoice::Vic2, "Doodle", "VIC-II Doodle image", "ddl"},
    {"", SaveGraphic3, "graphic3", SaveChoice::Vic2, "Graphic 3", "C128 Graphic 3 image", nullptr},
    {"", SaveGraphic24, "graphic24", SaveChoice::Vic2, "Graphic 2/4", "C128 Graphic 2/4 image", nullptr},
    {"", SaveVic2Bitmap, "vic-bitmap", SaveChoice::Vic2, "VIC-II bitmap", "VIC-II bitmap only", nullptr},
    {"", SaveVic2Matrix, "vic-matrix", SaveChoice::Vic2, "VIC-II matrix", "VIC-II matrix only", nullptr},
    {"", SaveVic2ColourRam, "vic-colour-ram", SaveChoice::Vic2, "VIC-II colour RAM", "VIC-II colour RAM only",
     nullptr},
    {"", SaveVic2Font, "vic-font", SaveChoice::Vic2, "VIC-II font", "VIC-II font only", nullptr},
    {"", SaveGraphic6, "vdc-graphic6", SaveChoice::Vdc, "Graphic 6", "VDC Graphic 6 image", nullptr},
    {"", SaveGraphic79, "vdc-graphic79", SaveChoice::Vdc, "Graphic 7/9", "VDC Graphic 7/9 image", nullptr},
    {"", SaveGraphic8, "vdc-graphic8", SaveChoice::Vdc, "Graphic 8", "VDC Graphic 8 image", nullptr},
    {"", SaveVdcDynamic, "vdc-dynamic", SaveChoice::Vdc, "VDC dynamic", "VDC dynamic bitmap and attributes", nullptr},
    {"", SaveVdcBitmap, "vdc-bitmap", SaveChoice::Vdc, "VDC bitmap", "VDC bitmap only", nullptr},
    {"", SaveVdcAttributes, "vdc-attributes", SaveChoice::Vdc, "VDC attributes", "VDC attributes only", nullptr},
    {"", SaveVdcMatrix, "vdc-matrix", SaveChoice::Vdc, "VDC matrix", "VDC matrix only", nullptr},
    {"", SaveVdcFonts, "vdc-fonts", SaveChoice::Vdc, "VDC fonts", "VDC fonts only", nullptr},
};

// The raster choices name their files by extension in the save dialog; the others do not.
bool rasterChoice(SaveChoice choice) { return choice == SaveChoice::Colour24 || choice == SaveChoice::Grey8; }

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF. Both strings must end together, so "pp" does not match "ppm".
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

bool hasExtension(const FileKind& kind, const std::string& extension)
{
    // Without this test an empty extension would match the rows whose extension is "", such as
    // Graphic 3.
    if (extension.empty())
        return false;
    return sameIgnoringCase(kind.extension, extension) ||
           (kind.otherExtension && sameIgnoringCase(kind.otherExtension, extension));
}

const FileKind* fileKindByFormatName(const std::string& name)
{
    for (const FileKind& k : kKinds)
        if (k.formatName && sameIgnoringCase(k.formatName, name))
            return &k;
    return nullptr;
}

// "bmp" finds the 24-bit row, as it stands above the grey one, and "KLA" finds Koala through its
// second name.
const FileKind* fileKindByExtension(const std::string& extension)
{
    for (const FileKind& k : kKinds)
        if (hasExtension(k, extension))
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

// The choice settles a shared extension: "bmp" with Grey8 gives the 8-bit row.
const FileKind* fileKindByExtension(SaveChoice choice, const std::string& extension)
{
    for (const FileKind& k : kKinds)
        if (k.choice == choice && hasExtension(k, extension))
            return &k;
    return nullptr;
}

std::string saveDialogFilter(SaveChoice choice)
{
    std::string filter;
    // Colour24 gives "Windows Bitmap (*.bmp);;Linux Bitmap (*.ppm)". For the Commodore choices no
    // row passes the test, so the filter stays empty and the fallback below applies.
    for (const FileKind& k : kKinds)
        if (k.choice == choice && rasterChoice(choice))
            filter += (filter.empty() ? "" : ";;") + std::string(k.filterName) + " (*." + k.extension + ")";
    return filter.empty() ? "All files (*)" : filter;
}

ProposedExtension proposedExtension(SaveChoice choice, const std::string& lastExtension)
{
    ProposedExtension first;
    int index = 0;
    for (const FileKind& k : kKinds) {
        // The same test as in saveDialogFilter, so that index counts exactly the entries listed
        // there.
        if (k.choice != choice || !rasterChoice(choice))
            continue;
        // Keeps the user's last extension where the choice offers it: Grey8 with "PGM" skips bmp
        // at 0 and returns "pgm" with index 1.
        if (sameIgnoringCase(k.extension, lastExtension))
            return {k.extension, index};
        if (index == 0)
            first.extension = k.extension;
        ++index;
    }
    // With no match this is the choice's first row at index 0, so Grey8 with "png" proposes "bmp";
    // for a Commodore choice the extension stays empty.
    return first;
}
