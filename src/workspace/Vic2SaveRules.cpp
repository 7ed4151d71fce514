#include "workspace/Vic2SaveRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "output/SaveSettings.h"
#include "output/Vic2Writer.h"

namespace {

constexpr Vic2SaveRadio kRadios[kVic2SaveRadios] = {
    {1147, "Doodle Image\r\n ($1c00 matrix, $2000 high-res bitmap)", SaveDoodle, 0x1C00},
    {1148, "Koala Image\r\n($2000 multi-color bitmap, $3f40 matrix, $4328 Color RAM)", SaveKoala, 0x2000},
    {1149, "Graphic 3 Image (C128)\r\n($1800 Color RAM, $1c00 matrix, $2000 multi-color bitmap)", SaveGraphic3, 0x1800},
    {1154, "Graphic 2/4 Image (C128)\r\n($1c00 matrix, $2000 font, $2800 Color RAM)", SaveGraphic24, 0x1C00},
    {1150, "Bitmap only", SaveVic2Bitmap, 0x2000},
    {1151, "Matrix only", SaveVic2Matrix, 0x1C00},
    {1152, "Color RAM only", SaveVic2ColourRam, 0xD800},
    {1153, "Font only", SaveVic2Font, 0x2000},
};
constexpr int kMatrixRadio = 5;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::span<const Vic2SaveRadio> vic2SaveRadios() { return kRadios; }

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

int saveRadioOf(std::span<const Vic2SaveRadio> radios, int saveType)
{
    for (int i = 0; i < int(radios.size()); ++i)
        if (radios[size_t(i)].saveType == saveType)
            return i;
    return -1;
}

std::string vic2RadioLabel(int radio) { return saveRadioLabel(kRadios, radio); }

int vic2RadioByLabel(const std::string& label) { return saveRadioByLabel(kRadios, label); }

int vic2RadioOf(int saveType) { return saveRadioOf(kRadios, saveType); }

int vic2DefaultLoadAddress(int saveType)
{
    const int radio = vic2RadioOf(saveType);
    return radio < 0 ? kRadios[kMatrixRadio].defaultAddress : kRadios[radio].defaultAddress;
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

bool vic2SaveAllowed(int saveType, int cellWidth, bool coloured, bool hasFont)
{
    switch (saveType) {
    case SaveDoodle: return cellWidth == 8 && coloured;
    case SaveKoala:
    case SaveGraphic3: return cellWidth == 4 && coloured;
    case SaveGraphic24:
    case SaveVic2Font: return hasFont;
    case SaveVic2Bitmap: return coloured;
    case SaveVic2Matrix: return true;
    case SaveVic2ColourRam: return cellWidth != 8 || hasFont;
    default: return false;
    }
}

Vic2SaveChoice startVic2Save(int saveType, int loadAddress, int cellWidth, bool coloured, bool hasFont)
{
    Vic2SaveChoice c;
    c.cellWidth = cellWidth;
    c.coloured = coloured;
    c.hasFont = hasFont;
    for (int i = 0; i < kVic2SaveRadios; ++i)
        c.enabled[i] = vic2SaveAllowed(kRadios[i].saveType, cellWidth, coloured, hasFont);
    // A layout that cannot be written is never preselected: "Matrix only" always can be.
    int radio = vic2RadioOf(saveType);
    if (radio < 0 || !c.enabled[radio])
        radio = kMatrixRadio;
    c.includeAddress = vic2::hasLoadAddress(loadAddress);
    c.loadAddress = c.includeAddress ? 0 : -1;
    c.addressEnabled = c.includeAddress;
    selectSaveRadioOf(c, kRadios, radio);
    return c;
}

bool pickVic2Radio(Vic2SaveChoice& c, int radio)
{
    if (radio < 0 || radio >= kVic2SaveRadios || !c.enabled[radio])
        return false;
    selectSaveRadioOf(c, kRadios, radio);
    return true;
}

void tickVic2LoadAddress(Vic2SaveChoice& c, bool on) { tickLoadAddressOf(c, on, vic2DefaultLoadAddress(c.saveType)); }

void editVic2LoadAddress(Vic2SaveChoice& c, const std::string& text) { editLoadAddressOf(c, text); }
