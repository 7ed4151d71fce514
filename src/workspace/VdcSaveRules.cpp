#include "workspace/VdcSaveRules.h"

#include "output/VdcWriter.h"
#include "output/Vic2Writer.h"

namespace {

// "Attributes only" can always be written, so it stands in for a refused layout.
constexpr SaveType kFallback = SaveType::VdcAttributes;

// Checks radio and takes its layout, its address while one is in use and its header box.
void select(VdcSaveChoice& c, int radio)
{
    selectSaveRadioOf(c, vdcSaveRadios(), radio);
    c.headerEnabled = layoutOf(c.saveType).hasHeader;
}

} // namespace

std::span<const Vic2SaveRadio> vdcSaveRadios()
{
    static const std::vector<Vic2SaveRadio> radios = saveRadiosOf(LayoutFamily::Vdc);
    return radios;
}
std::string vdcRadioLabel(int radio) { return saveRadioLabel(vdcSaveRadios(), radio); }
int vdcRadioByLabel(const std::string& label) { return saveRadioByLabel(vdcSaveRadios(), label); }
int vdcRadioOf(SaveType saveType) { return saveRadioOf(vdcSaveRadios(), saveType); }

int vdcDefaultLoadAddress(SaveType saveType)
{
    // Ticking the box starts "Bitmap only" at $0000 like the dynamic layout, though its radio
    // carries $4000.
    if (saveType == SaveType::VdcBitmap)
        return 0x0000;
    return proposedAddress(layoutOf(vdcRadioOf(saveType) < 0 ? kFallback : saveType));
}

namespace {

LayoutInput vdcCells(int cellW, int cellH, int columns, int rows, bool hasFont)
{
    LayoutInput cells;
    cells.chip = VideoChip::VDC;
    cells.cellW = cellW;
    cells.cellH = cellH;
    cells.columns = columns;
    cells.rows = rows;
    cells.coloursPerCell = 2;
    cells.coloured = true;
    cells.hasFont = hasFont;
    return cells;
}

} // namespace

bool vdcSaveAllowed(SaveType saveType, int cellW, int cellH, int columns, int rows, bool hasFont)
{
    return saveAllowedIn(LayoutFamily::Vdc, saveType, vdcCells(cellW, cellH, columns, rows, hasFont));
}

VdcSaveChoice startVdcSave(SaveType saveType, int loadAddress, bool includeHeader, int cellW, int cellH, int columns,
                           int rows, bool hasFont)
{
    VdcSaveChoice c;
    c.cellW = cellW;
    c.cellH = cellH;
    c.columns = columns;
    c.rows = rows;
    c.hasFont = hasFont;
    for (const Vic2SaveRadio& r : vdcSaveRadios()) {
        c.enabled.push_back(vdcSaveAllowed(r.saveType, cellW, cellH, columns, rows, hasFont));
        c.needs.push_back(saveNeeds(r.saveType, vdcCells(cellW, cellH, columns, rows, hasFont)));
    }
    int radio = vdcRadioOf(saveType);
    if (radio < 0 || !c.enabled[size_t(radio)])
        radio = vdcRadioOf(kFallback);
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
    if (radio < 0 || radio >= int(c.enabled.size()) || !c.enabled[size_t(radio)])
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
