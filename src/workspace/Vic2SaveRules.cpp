#include "workspace/Vic2SaveRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "output/Vic2Writer.h"

namespace {

// "Matrix only" can be written from any cells 8 high, so it stands in for a refused layout.
constexpr SaveType kFallback = SaveType::Vic2Matrix;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::vector<Vic2SaveRadio> saveRadiosOf(LayoutFamily family)
{
    std::vector<Vic2SaveRadio> radios;
    for (const LayoutDescriptor* l : layouts())
        if (l->family == family && l->radioPosition >= 0)
            radios.push_back({l->radioControl, l->radioCaption, l->type, proposedAddress(*l), l->dialogAddress});
    std::stable_sort(radios.begin(), radios.end(), [](const Vic2SaveRadio& a, const Vic2SaveRadio& b) {
        return layoutOf(a.saveType).radioPosition < layoutOf(b.saveType).radioPosition;
    });
    return radios;
}

std::span<const Vic2SaveRadio> vic2SaveRadios()
{
    static const std::vector<Vic2SaveRadio> radios = saveRadiosOf(LayoutFamily::Vic2);
    return radios;
}

std::string saveRadioLabel(std::span<const Vic2SaveRadio> radios, int radio)
{
    if (radio < 0 || size_t(radio) >= radios.size())
        return {};
    const std::string caption = radios[size_t(radio)].caption;
    return caption.substr(0, caption.find('\r'));
}

int saveRadioByLabel(std::span<const Vic2SaveRadio> radios, const std::string& label)
{
    for (int i = 0; i < int(radios.size()); ++i) {
        const std::string own = saveRadioLabel(radios, i);
        if (own.size() == label.size() &&
            std::equal(own.begin(), own.end(), label.begin(),
                       [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }))
            return i;
    }
    return -1;
}

int saveRadioOf(std::span<const Vic2SaveRadio> radios, SaveType saveType)
{
    for (int i = 0; i < int(radios.size()); ++i)
        if (radios[size_t(i)].saveType == saveType)
            return i;
    return -1;
}

std::string vic2RadioLabel(int radio) { return saveRadioLabel(vic2SaveRadios(), radio); }

int vic2RadioByLabel(const std::string& label) { return saveRadioByLabel(vic2SaveRadios(), label); }

int vic2RadioOf(SaveType saveType) { return saveRadioOf(vic2SaveRadios(), saveType); }

int vic2DefaultLoadAddress(SaveType saveType)
{
    return proposedAddress(layoutOf(vic2RadioOf(saveType) < 0 ? kFallback : saveType));
}

std::string saveRadioCaptionAt(const Vic2SaveRadio& radio, int address)
{
    const std::string caption = radio.caption;
    std::string shown;
    for (size_t i = 0; i < caption.size();) {
        size_t end = i + 1;
        while (caption[i] == '$' && end < caption.size() && std::isxdigit((unsigned char)caption[end]))
            ++end;
        if (end - i != 5) {   // not "$" and four hex digits
            shown.append(caption, i, end - i);
            i = end;
            continue;
        }
        const int at = int(std::strtol(caption.substr(i + 1, 4).c_str(), nullptr, 16));
        char number[8];
        std::snprintf(number, sizeof number, "$%04x", unsigned(at + address - radio.captionAddress) & 0xFFFFu);
        shown += number;
        i = end;
    }
    return shown;
}

std::optional<int> parseLoadAddress(const std::string& text)
{
    std::string t = trimmed(text);
    int base = 0;   // 0x hexadecimal, a leading 0 octal, else decimal
    if (!t.empty() && t[0] == '$') {
        t = trimmed(t.substr(1));
        base = 16;
    }
    // A sign would let "-5" through as a number; an address has none.
    if (t.empty() || t[0] == '-' || t[0] == '+')
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(t.c_str(), &end, base);
    if (end == t.c_str() || value > 0xFFFF)
        return std::nullopt;
    return int(value);
}

std::string formatLoadAddress(int address)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%04X", unsigned(address) & 0xFFFFu);
    return text;
}

bool saveAllowedIn(LayoutFamily family, SaveType saveType, const LayoutInput& cells)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    return layout && layout->family == family && checkLayout(*layout, cells) == Requirement::Met;
}

std::string saveNeeds(SaveType saveType, const LayoutInput& cells)
{
    const LayoutDescriptor& layout = layoutOf(saveType);
    return requirementText(layout, checkLayout(layout, cells));
}

namespace {

LayoutInput vic2Cells(int cellWidth, bool coloured, bool hasFont, int cellHeight)
{
    LayoutInput cells;
    cells.chip = VideoChip::VIC2;
    cells.cellW = cellWidth;
    cells.cellH = cellHeight;
    cells.columns = vic2::kColumns;
    cells.rows = cellHeight == 1 ? vic2::kRows * 8 : vic2::kRows;
    cells.coloursPerCell = cellWidth == 8 ? 2 : 4;
    cells.coloured = coloured;
    cells.hasFont = hasFont;
    return cells;
}

} // namespace

bool vic2SaveAllowed(SaveType saveType, int cellWidth, bool coloured, bool hasFont, int cellHeight)
{
    return saveAllowedIn(LayoutFamily::Vic2, saveType, vic2Cells(cellWidth, coloured, hasFont, cellHeight));
}

Vic2SaveChoice startVic2Save(SaveType saveType, int loadAddress, int cellWidth, bool coloured, bool hasFont,
                             int cellHeight)
{
    const std::span<const Vic2SaveRadio> radios = vic2SaveRadios();
    Vic2SaveChoice c;
    c.cellWidth = cellWidth;
    c.cellHeight = cellHeight;
    c.coloured = coloured;
    c.hasFont = hasFont;
    for (const Vic2SaveRadio& r : radios) {
        c.enabled.push_back(vic2SaveAllowed(r.saveType, cellWidth, coloured, hasFont, cellHeight));
        c.needs.push_back(saveNeeds(r.saveType, vic2Cells(cellWidth, coloured, hasFont, cellHeight)));
    }
    // A layout that cannot be written is never preselected: the first whole picture that can
    // (Doodle of hires cells, Koala of multicolour ones), else "Matrix only", which always can be.
    int radio = vic2RadioOf(saveType);
    for (int r = 0; (radio < 0 || !c.enabled[size_t(radio)]) && r < int(radios.size()); ++r)
        if (c.enabled[size_t(r)] && layoutOf(radios[size_t(r)].saveType).measured)
            radio = r;
    if (radio < 0 || !c.enabled[size_t(radio)])
        radio = vic2RadioOf(kFallback);
    // Cells of one pixel row refuse it too: then the first layout that takes them.
    if (!c.enabled[size_t(radio)]) {
        const auto first = std::find(c.enabled.begin(), c.enabled.end(), true);
        if (first != c.enabled.end())
            radio = int(first - c.enabled.begin());
    }
    c.includeAddress = vic2::hasLoadAddress(loadAddress);
    c.loadAddress = c.includeAddress ? 0 : -1;
    c.addressEnabled = c.includeAddress;
    selectSaveRadioOf(c, radios, radio);
    return c;
}

bool pickVic2Radio(Vic2SaveChoice& c, int radio)
{
    if (radio < 0 || radio >= int(c.enabled.size()) || !c.enabled[size_t(radio)])
        return false;
    selectSaveRadioOf(c, vic2SaveRadios(), radio);
    return true;
}

void tickVic2LoadAddress(Vic2SaveChoice& c, bool on) { tickLoadAddressOf(c, on, vic2DefaultLoadAddress(c.saveType)); }

void editVic2LoadAddress(Vic2SaveChoice& c, const std::string& text) { editLoadAddressOf(c, text); }
