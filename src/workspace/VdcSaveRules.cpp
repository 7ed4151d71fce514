#include "workspace/VdcSaveRules.h"

#include "output/VdcWriter.h"
#include "output/Vic2Writer.h"

namespace {

constexpr Vic2SaveRadio kRadios[kVdcSaveRadios] = {
    {1157, "Graphic 6 Image (BASIC 7.80)\r\n($4000 monochrome bitmap)", SaveGraphic6, 0x4000},
    {1158, "Graphic 7/9 Image (BASIC 7.80)\r\n($1000 matrix, $1800 attributes, $2000 fonts)", SaveGraphic79, 0x1000},
    {1159, "Graphic 8 Image (BASIC 7.80)\r\n($4000 bitmap, $8000 attributes)", SaveGraphic8, 0x4000},
    {1160, "Dynamic\r\n($0000 bitmap, followed immediately by attributes)", SaveVdcDynamic, 0x0000},
    {1162, "Bitmap only", SaveVdcBitmap, 0x4000},
    {1161, "Attributes only", SaveVdcAttributes, 0x8000},
    {1163, "Matrix only", SaveVdcMatrix, 0x1000},
    {1164, "Fonts only", SaveVdcFonts, 0x2000},
};
constexpr int kAttributesRadio = 5;

// Checks radio and takes its layout, its address while one is in use and its header box.
void select(VdcSaveChoice& c, int radio)
{
    selectSaveRadioOf(c, kRadios, radio);
    c.headerEnabled = vdc::hasHeader(c.saveType);
}

} // namespace

std::span<const Vic2SaveRadio> vdcSaveRadios() { return kRadios; }
std::string vdcRadioLabel(int radio) { return saveRadioLabel(kRadios, radio); }
int vdcRadioByLabel(const std::string& label) { return saveRadioByLabel(kRadios, label); }
int vdcRadioOf(int saveType) { return saveRadioOf(kRadios, saveType); }

int vdcDefaultLoadAddress(int saveType)
{
    // Ticking the box starts "Bitmap only" at $0000 like the dynamic layout, though its radio
    // carries $4000.
    if (saveType == SaveVdcBitmap)
        return 0x0000;
    const int radio = vdcRadioOf(saveType);
    return kRadios[radio < 0 ? kAttributesRadio : radio].defaultAddress;
}

bool vdcSaveAllowed(int saveType, int cellW, int cellH, int columns, int rows, bool hasFont)
{
    const bool screen = cellW == vdc::kScreenCellSize && cellH == vdc::kScreenCellSize && columns <= vdc::kColumns &&
                        rows <= vdc::kRows;
    switch (saveType) {
    case SaveGraphic6:
    case SaveGraphic8: return screen && !hasFont;
    case SaveGraphic79: return screen && hasFont;
    case SaveVdcDynamic:
    case SaveVdcBitmap: return !hasFont;
    case SaveVdcFonts:
    case SaveVdcMatrix: return hasFont;
    case SaveVdcAttributes: return true;
    default: return false;
    }
}

VdcSaveChoice startVdcSave(int saveType, int loadAddress, bool includeHeader, int cellW, int cellH, int columns,
                           int rows, bool hasFont)
{
    VdcSaveChoice c;
    c.cellW = cellW;
    c.cellH = cellH;
    c.columns = columns;
    c.rows = rows;
    c.hasFont = hasFont;
    for (int i = 0; i < kVdcSaveRadios; ++i)
        c.enabled[size_t(i)] = vdcSaveAllowed(kRadios[i].saveType, cellW, cellH, columns, rows, hasFont);
    // "Attributes only" can always be written, so it stands in for a refused layout.
    int radio = vdcRadioOf(saveType);
    if (radio < 0 || !c.enabled[size_t(radio)])
        radio = kAttributesRadio;
    c.includeAddress = vic2::hasLoadAddress(loadAddress);
    c.loadAddress = c.includeAddress ? 0 : -1;
    c.addressEnabled = c.includeAddress;
    select(c, radio);
    c.includeHeader = includeHeader;
    c.headerGiven = includeHeader;
    return c;
}

bool pickVdcRadio(VdcSaveChoice& c, int radio)
{
    if (radio < 0 || radio >= kVdcSaveRadios || !c.enabled[size_t(radio)])
        return false;
    select(c, radio);
    return true;
}

void tickVdcLoadAddress(VdcSaveChoice& c, bool on) { tickLoadAddressOf(c, on, vdcDefaultLoadAddress(c.saveType)); }

void editVdcLoadAddress(VdcSaveChoice& c, const std::string& text) { editLoadAddressOf(c, text); }

bool tickVdcHeader(VdcSaveChoice& c, bool on)
{
    if (!c.headerEnabled)
        return false;
    c.includeHeader = on;
    return true;
}

bool vdcHeaderOnOk(const VdcSaveChoice& c) { return c.headerEnabled ? c.includeHeader : c.headerGiven; }
