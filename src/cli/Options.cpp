#include "cli/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <sys/stat.h>

#include "cli/ImageExport.h"
#include "image/YuvImage.h"
#include "output/Layouts.h"
#include "output/Vic2Program.h"
#include "workspace/Controls.h"
#include "workspace/Vic2SaveRules.h"

bool parseInteger(const std::string& text, long long& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

bool parseDecimal(const std::string& text, double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() && end == last && std::isfinite(value);
}

bool parsePair(const std::string& text, long long& a, long long& b)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return parseInteger(text.substr(0, x), a) && parseInteger(text.substr(x + 1), b) && a >= 0 && b >= 0;
}

bool parseList(const std::string& text, int count, std::vector<long long>& values)
{
    values.clear();
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == count - 1;
        if (last != (comma == std::string::npos))
            return false;
        long long v = 0;
        if (!parseInteger(text.substr(start, last ? std::string::npos : comma - start), v))
            return false;
        values.push_back(v);
        start = comma + 1;
    }
    return true;
}

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A decimal in [low, high): the ranges of the colour-filter panel.
bool decimalIn(const std::string& value, double low, double high, const char* range, double& out, std::string& error)
{
    double v = 0;
    if (!parseDecimal(value, v)) {
        error = quoted(value) + " is not a number";
        return false;
    }
    if (!(v >= low && v < high)) {
        error = value + " is out of range (" + range + ")";
        return false;
    }
    out = v;
    return true;
}

bool byteIn(const std::string& value, uint8_t& out, std::string& error)
{
    long long v = 0;
    if (!parseInteger(value, v)) {
        error = quoted(value) + " is not a whole number";
        return false;
    }
    if (v < 0 || v > 255) {
        error = value + " is out of range (0..255)";
        return false;
    }
    out = uint8_t(v);
    return true;
}

// count whole numbers separated by commas, each from low to high.
bool listIn(const std::string& value, int count, const char* shape, long long low, long long high, const char* range,
            std::vector<long long>& v, std::string& error)
{
    if (!parseList(value, count, v)) {
        error = quoted(value) + " is not " + shape;
        return false;
    }
    for (long long x : v)
        if (x < low || x > high) {
            error = value + " is out of range (" + range + ")";
            return false;
        }
    return true;
}

bool applyCrop(ImportSettings& s, const std::string& value, std::string& error)
{
    std::vector<long long> v;
    if (!listIn(value, 4, "L,R,T,B (four whole numbers)", 0, 1000000000, "each 0 or more", v, error))
        return false;
    s.cropLeft = int32_t(v[0]);
    s.cropRight = int32_t(v[1]);
    s.cropTop = int32_t(v[2]);
    s.cropBottom = int32_t(v[3]);
    return true;
}

bool applySize(ImportSettings& s, const std::string& value, std::string& error)
{
    long long cols = 0, rows = 0;
    if (!parsePair(value, cols, rows)) {
        error = quoted(value) + " is not COLSxROWS (two whole numbers)";
        return false;
    }
    // A cell is at least one pixel, and an image at most kMaxSide pixels.
    if (cols > CYuvImage::kMaxSide || rows > CYuvImage::kMaxSide) {
        error = value + " is out of range (0..2048 cells each)";
        return false;
    }
    s.outCols = int32_t(cols);
    s.outRows = int32_t(rows);
    return true;
}

std::string lower(std::string s);

bool applyGrey(ImportSettings& s, const std::string& value, std::string& error)
{
    const std::string word = lower(value);
    if (word != "on" && word != "off") {
        error = quoted(value) + " is not on or off";
        return false;
    }
    s.forceGrey = word == "on" ? 1 : 0;
    return true;
}

bool applyFit(ImportSettings& s, const std::string& value, std::string& error)
{
    const std::string word = lower(value);
    for (int i = 0; i < int(std::size(kPictureFitNames)); ++i)
        if (word == kPictureFitNames[i]) {
            s.fit = PictureFit(i);
            return true;
        }
    error = quoted(value) + " is not crop, pad or stretch";
    return false;
}

bool applyLumaScale(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, 0, 2, "0 <= F < 2", s.lumaScale, e);
}
bool applyLumaBias(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, -128, 128, "-128 <= F < 128", s.lumaBias, e);
}
bool applyChromaScale(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, 0, 2, "0 <= F < 2", s.chromaScale, e);
}
bool applyChromaBias(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, -128, 128, "-128 <= F < 128", s.chromaBias, e);
}
bool applyHueBias(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, -180, 180, "-180 <= DEG < 180", s.hueBias, e);
}
// As in the colour filter: "Min" never ends above "Max", whichever was edited last.
bool applyLumaMin(ImportSettings& s, const std::string& v, std::string& e)
{
    if (!byteIn(v, s.lumaMin, e))
        return false;
    if (s.lumaMax < s.lumaMin)
        s.lumaMax = s.lumaMin;
    return true;
}
bool applyLumaMax(ImportSettings& s, const std::string& v, std::string& e)
{
    if (!byteIn(v, s.lumaMax, e))
        return false;
    if (s.lumaMin > s.lumaMax)
        s.lumaMin = s.lumaMax;
    return true;
}
bool applyChromaClipMin(ImportSettings& s, const std::string& v, std::string& e) { return byteIn(v, s.chromaClipMin, e); }
bool applyChromaClipLumaMin(ImportSettings& s, const std::string& v, std::string& e)
{
    return byteIn(v, s.chromaClipLumaMin, e);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}

// "a, b or c"
std::string listOf(const std::vector<std::string>& items)
{
    std::string s;
    for (size_t i = 0; i < items.size(); ++i)
        s += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return s;
}

// The formats convert names ("bmp8"; described: "bmp8 (8-bit grey BMP)"), in the order of the
// layouts.
std::vector<std::string> formatNames(bool described)
{
    std::vector<std::string> names;
    for (const LayoutDescriptor* l : layouts())
        names.push_back(std::string(l->formatName) + (described ? std::string(" (") + l->description + ")" : ""));
    return names;
}

// Every extension of the files convert writes, with the dot: the layouts' own and second names,
// then the runnable program's.
std::vector<std::string> extensionsWritten()
{
    std::vector<std::string> found;
    const auto add = [&found](const char* extension) {
        const std::string dotted = std::string(".") + extension;
        if (*extension && std::find(found.begin(), found.end(), dotted) == found.end())
            found.push_back(dotted);
    };
    for (const LayoutDescriptor* l : layouts()) {
        add(l->extension);
        if (l->otherExtension)
            add(l->otherExtension);
    }
    add("prg");
    return found;
}

// How many letters to insert, remove, change or swap with their neighbour turn a into b.
size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// " (did you mean --quality?)" for the option nearest a mistyped name, when one is near enough
// to be meant (a third of its letters wrong at most); "" otherwise.
std::string nearestOptionNote(const std::string& name)
{
    const std::string typed = lower(name);
    const ConvertOption* nearest = nullptr;
    size_t best = 0;
    for (const ConvertOption& o : convertOptions())
        if (const size_t distance = editDistance(typed, o.name); !nearest || distance < best) {
            nearest = &o;
            best = distance;
        }
    if (!nearest || best > std::max<size_t>(1, nearest->name.size() / 3))
        return "";
    return " (did you mean --" + nearest->name + "?)";
}

// The layouts convert tells by an output's extension: the first of each extension.
std::vector<const LayoutDescriptor*> layoutsByExtension()
{
    std::vector<const LayoutDescriptor*> found;
    for (const LayoutDescriptor* l : layouts())
        if (layoutByExtension(l->extension) == l)
            found.push_back(l);
    return found;
}

bool applyFormat(ConvertOptions& o, const std::string& value, std::string& error)
{
    const LayoutDescriptor* layout = layoutByFormatName(value);
    if (!layout) {
        error = "unknown format " + quoted(value) + " (" + listOf(formatNames(false)) + ")";
        return false;
    }
    o.format = layout->type;
    return true;
}

bool applyCell(ConvertOptions& o, const std::string& value, std::string& error)
{
    long long w = 0, h = 0;
    if (!parsePair(value, w, h)) {
        error = quoted(value) + " is not WxH (two whole numbers)";
        return false;
    }
    // Each side first: the product of two huge sides would not fit.
    if (w < 1 || h < 1 || w > 256 || h > 256 || w * h > 256) {
        error = value + " is out of range (W, H at least 1, W*H at most 256)";
        return false;
    }
    o.cellWidth = int(w);
    o.cellHeight = int(h);
    return true;
}

bool applyOutPixel(ConvertOptions& o, const std::string& value, std::string& error)
{
    double r = 0;
    if (!parseDecimal(value, r) || !(r > 0)) {
        error = quoted(value) + " is not a number above 0";
        return false;
    }
    o.outPixel = value;
    return true;
}

bool applyChip(ConvertOptions& o, const std::string& value, std::string& error)
{
    const int chip = chipPosition(value);
    if (chip < 0) {
        error = "unknown chip " + quoted(value) + " (TED, VDC, VIC-I or VIC-II)";
        return false;
    }
    o.chip = chip;
    return true;
}

bool applyColours(ConvertOptions& o, const std::string& value, std::string& error)
{
    long long n = 0;
    if (!parseInteger(value, n) || n < 2 || n > 4) {
        error = quoted(value) + " is out of range (2, 3 or 4 colours per cell)";
        return false;
    }
    o.colours = int(n);
    return true;
}

// "none", "auto" or a chip colour 0..15, as the "Background" list names them.
bool applyBackground(ConvertOptions& o, const std::string& value, std::string& error)
{
    const std::vector<std::string>& names = backgroundNames();
    const auto found = std::find(names.begin(), names.end(), lower(value));
    if (found == names.end()) {
        error = "unknown background " + quoted(value) + " (none, auto or a colour 0..15)";
        return false;
    }
    o.background = int(found - names.begin());
    return true;
}

// "diffusion", "ordered" or "none", as the "Dithering" list names them.
bool applyDitherMode(ConvertOptions& o, const std::string& value, std::string& error)
{
    const std::vector<std::string>& names = ditheringNames();
    const auto found = std::find(names.begin(), names.end(), lower(value));
    if (found == names.end()) {
        error = quoted(value) + " is not diffusion, ordered or none";
        return false;
    }
    o.ditherMode = int(found - names.begin());
    return true;
}

// An item of a window list named in any case; its place in the list, or -1.
int itemIn(const std::vector<std::string>& names, const std::string& value)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (sameIgnoringCase(names[i].c_str(), value))
            return int(i);
    return -1;
}

bool applyLineMode(ConvertOptions& o, const std::string& value, std::string& error)
{
    const int found = itemIn(lineModeNames(), value);
    if (found < 0) {
        error = quoted(value) + " is not standard, fli or afli";
        return false;
    }
    o.lineMode = found;
    return true;
}

bool applyFliBug(ConvertOptions& o, const std::string& value, std::string& error)
{
    const int found = itemIn(fliBugNames(), value);
    if (found < 0) {
        error = quoted(value) + " is not blank, use or blank-both";
        return false;
    }
    o.fliBug = found;
    return true;
}

// "$1C00", "0x1c00", "7168" or "none"; the whole text a number of its base. Decimal stays
// decimal whatever its leading zeros ("024576" is 24576), as the help promises.
bool applyLoadAddress(ConvertOptions& o, const std::string& value, std::string& error)
{
    if (lower(value) == "none") {
        o.loadAddress = -1;
        return true;
    }
    const bool dollar = !value.empty() && value[0] == '$';
    const bool hex = dollar || (value.size() > 1 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'));
    const char* first = value.data() + (hex ? (dollar ? 1 : 2) : 0);
    const char* last = value.data() + value.size();
    unsigned long address = 0;
    const auto [end, ec] = first == last || *first == '+' || *first == '-'
                               ? std::from_chars_result{first, std::errc::invalid_argument}
                               : std::from_chars(first, last, address, hex ? 16 : 10);
    if (ec != std::errc() || end != last || address > 0xFFFF) {
        error = quoted(value) + " is no load address ($0000..$FFFF, 0x.., decimal, or none)";
        return false;
    }
    o.loadAddress = int(address);
    return true;
}

// The options given on the command line, by name, with their values as typed.
using GivenOptions = std::map<std::string, std::string>;

const ConvertOption* findConvertOption(const std::string& name);

// ", not --cell 8x8": those of the options a refusal is about that were given, so that the
// message names both the format and what it cannot honour.
std::string notGiven(const GivenOptions& given, const std::vector<const char*>& names)
{
    std::string text;
    for (const char* name : names)
        if (const auto found = given.find(name); found != given.end()) {
            const bool flag = findConvertOption(name)->argument.empty();
            text += (text.empty() ? ", not --" : " --") + found->first + (flag ? "" : " " + found->second);
        }
    return text;
}

bool applyStrengths(ConvertOptions& o, const std::string& value, std::string& error)
{
    std::vector<long long> v;
    if (!listIn(value, 3, "Y,U,V (three whole numbers)", 0, 100, "0..100 each", v, error))
        return false;
    for (int k = 0; k < 3; ++k)
        o.strengths[k] = int(v[size_t(k)]);
    return true;
}

bool applyClusters(ConvertOptions& o, const std::string& value, std::string& error)
{
    long long n = 0;
    if (!parseInteger(value, n) || n < 8 || n > 512) {
        error = quoted(value) + " is out of range (8..512 characters)";
        return false;
    }
    o.clusters = int(n);
    return true;
}

// A whole number from low to high; range says which in the error.
bool wholeIn(const std::string& value, long long low, long long high, const char* range, int& out,
             std::string& error)
{
    long long n = 0;
    if (!parseInteger(value, n)) {
        error = quoted(value) + " is not a whole number";
        return false;
    }
    if (n < low || n > high) {
        error = value + " is out of range (" + range + ")";
        return false;
    }
    out = int(n);
    return true;
}

bool applyNewLimit(ConvertOptions& o, const std::string& value, std::string& error)
{
    return wholeIn(value, -1, 512, "-1 for no limit, else 0..512", o.newLimit, error);
}

bool readOnOff(const std::string& value, bool& on, std::string& error)
{
    const std::string word = lower(value);
    if (word != "on" && word != "off") {
        error = quoted(value) + " is not on or off";
        return false;
    }
    on = word == "on";
    return true;
}

bool applyFontDither(ConvertOptions& o, const std::string& value, std::string& error)
{
    return readOnOff(value, o.fontDither, error);
}

bool applyVdcHeader(ConvertOptions& o, const std::string& value, std::string& error)
{
    bool on = false;
    if (!readOnOff(value, on, error))
        return false;
    o.vdcHeader = on ? 1 : 0;
    return true;
}

// The options the layout's check names for a requirement, so that the message names both the
// format and what it cannot honour.
std::vector<const char*> optionsOf(Requirement requirement)
{
    switch (requirement) {
    case Requirement::Chip: return {"chip"};
    case Requirement::Cells: return {"cell", "colours", "dither"};
    case Requirement::Cell8x8:
    case Requirement::CellAtMost8x16: return {"cell"};
    case Requirement::ScreenSize: return {"size"};
    case Requirement::NoFont:
    case Requirement::Glyphs: return {"clusters"};
    case Requirement::TwoColours: return {"colours"};
    case Requirement::PictureSize: return {"size", "cell"};
    case Requirement::NoBackground: return {"background"};
    case Requirement::Font:
    case Requirement::Met: break;
    }
    return {};
}

// The options the format's layout needs, by its descriptor's check.
bool checkLayoutOptions(const ConvertOptions& o, const GivenOptions& given, std::string& error)
{
    const LayoutDescriptor& layout = layoutOf(*o.format);
    LayoutInput input = layoutInput(o);
    // A background the format brings by itself is dropped quietly where it cannot serve.
    input.background = given.count("background") && o.background != item::BackgroundNone;
    const Requirement missing = checkLayout(layout, input);
    if (missing != Requirement::Met)
        error = requirementText(layout, missing) + notGiven(given, optionsOf(missing));
    return error.empty();
}

// An option of two words: the second sets the flag, the first clears it.
bool applyTwoWords(bool& flag, const std::string& value, const char* off, const char* on, std::string& error)
{
    const std::string word = lower(value);
    if (word != off && word != on) {
        error = quoted(value) + " is not " + off + " or " + on;
        return false;
    }
    flag = word == on;
    return true;
}

bool applyPreviewGeometry(ConvertOptions& o, const std::string& value, std::string& error)
{
    return applyTwoWords(o.previewStored, value, "displayed", "stored", error);
}

bool applyDisplay(ConvertOptions& o, const std::string& value, std::string& error)
{
    return applyTwoWords(o.previewPal, value, "pixels", "pal", error);
}

bool applyTarget(ConvertOptions& o, const std::string& value, std::string& error)
{
    return applyTwoWords(o.palTarget, value, "pixels", "pal", error);
}

template <bool ConvertOptions::*best>
bool applyQuality(ConvertOptions& o, const std::string& value, std::string& error)
{
    return applyTwoWords(o.*best, value, "standard", "best", error);
}

bool applyFontQuality(ConvertOptions& o, const std::string& value, std::string& error)
{
    static const std::vector<std::string> names = {"standard", "high", "best"};
    const int found = itemIn(names, value);
    if (found < 0) {
        error = quoted(value) + " is not standard, high or best";
        return false;
    }
    o.fontQuality = found;
    return true;
}

bool applyBorder(ConvertOptions& o, const std::string& value, std::string& error)
{
    long long n = 0;
    if (!parseInteger(value, n) || n < 0 || n > 15) {
        error = quoted(value) + " is not a colour 0..15";
        return false;
    }
    o.border = int(n);
    return true;
}

bool applyOutputDir(ConvertOptions& o, const std::string& value, std::string& error)
{
    if (value.empty()) {
        error = "needs a folder name";
        return false;
    }
    o.outputDir = value;
    return true;
}

bool applyJobs(ConvertOptions& o, const std::string& value, std::string& error)
{
    return wholeIn(value, 1, 256, "1..256", o.jobs, error);
}

// Options that belong to the batch itself, not to the convert of one of its pictures.
bool batchOption(const std::string& name) { return name == "output-dir" || name == "jobs"; }

template <bool ConvertOptions::*flag>
bool applyFlag(ConvertOptions& o, const std::string&, std::string&)
{
    o.*flag = true;
    return true;
}

bool applyCharsetHalf(ConvertOptions& o, const std::string& value, std::string& error)
{
    if (charsetHalfOfName(value, o.charsetHalf))
        return true;
    error = "--charset-half: upper or lower, not " + quoted(value);
    return false;
}

bool applyTextMode(ConvertOptions& o, const std::string& value, std::string& error)
{
    if (textModeOfName(value, o.textMode))
        return true;
    error = "--text-mode: hires, multicolour or extended, not " + quoted(value);
    return false;
}

template <std::string ConvertOptions::*path>
bool applyPath(ConvertOptions& o, const std::string& value, std::string&)
{
    o.*path = value;
    return true;
}

// A bundled palette's name or a file; which of the two is decided when it is loaded.
bool applyPalette(ConvertOptions& o, const std::string& value, std::string& error)
{
    if (value.empty()) {
        error = "--palette needs a palette name or a file name";
        return false;
    }
    o.palettePath = value;
    return true;
}

// An import setting as an option of convert: it fills the import settings of the options.
ConvertOption fromImportOption(const ImportOption& option)
{
    return {option.name, option.argument, option.description, option.defaultText,
            [&option](ConvertOptions& o, const std::string& value, std::string& error) {
                return option.apply(o.import, value, error);
            }};
}

const ConvertOption* findConvertOption(const std::string& name)
{
    for (const ConvertOption& o : convertOptions())
        if (o.name == name)
            return &o;
    return nullptr;
}

// An option's default for a layout, as typed; "" when the layout brings none.
std::string layoutDefault(const LayoutDescriptor& layout, const LayoutDefaults& d, const std::string& option)
{
    const auto pair = [](int a, int b) { return a ? std::to_string(a) + "x" + std::to_string(b) : std::string(); };
    if (option == "chip")
        return d.chip == int(VideoChip::VIC2) ? "VIC-II" : d.chip == int(VideoChip::VDC) ? "VDC" : "";
    if (option == "cell")
        return pair(d.cellW, d.cellH);
    if (option == "size")
        return pair(d.columns, d.rows);
    if (option == "out-pixel")
        return d.outPixel ? d.outPixel : "";
    if (option == "colours")
        return d.colours ? std::to_string(d.colours) : "";
    if (option == "background")
        return d.autoBackground ? "auto" : d.background >= 0 ? std::to_string(d.background) : "";
    if (option == "mode")
        return d.lineMode != 0 ? lineModeNames()[size_t(d.lineMode)] : "";
    if (option == "load-address")
        return layout.conventionalAddress >= 0 ? formatLoadAddress(layout.conventionalAddress) : "";
    // The measured colours show a VIC-II picture truer than the chip's tables.
    if (option == "palette")
        return layout.family == LayoutFamily::Vic2 ? kDefaultVic2Palette : "";
    return "";
}

// The options a layout brings, in the order they are applied.
constexpr const char* kLayoutOptions[] = {"chip", "cell", "size", "out-pixel", "colours", "background",
                                          "load-address", "palette",
                                          "mode"};

// The options that, given, leave Color as they say rather than the format's quiet best quality.
constexpr const char* kQuietBestWithout[] = {"chip", "cell", "out-pixel", "colours", "background", "quality",
                                             "strengths"};
constexpr int kQuietStrengths[3] = {60, 70, 75};

// The options the format brings that were not given.
void applyFormatDefaults(ConvertOptions& o, const GivenOptions& given)
{
    const bool multicolourAsked = (given.count("cell") && o.cellWidth == 4) || (given.count("colours") && o.colours >= 3);
    const LayoutDescriptor& layout = layoutOf(*o.format);
    const LayoutDefaults& defaults = defaultsFor(layout, multicolourAsked);
    // Color is not run for a font kept, nor beside Dither, which excludes it.
    const bool noColor = keepsFont(o) || given.count("dither");
    for (const char* option : kLayoutOptions) {
        const std::string value = layoutDefault(layout, defaults, option);
        const bool otherChip = std::string(option) == "palette" && o.chip != int(VideoChip::VIC2);
        if (!given.count(option) && !value.empty() && !(noColor && std::string(option) == "colours") && !otherChip) {
            std::string unused;   // the descriptors' values are valid
            findConvertOption(option)->apply(o, value, unused);
        }
    }
    o.paletteByDefault = !given.count("palette") && !o.palettePath.empty();
    // A multicolour picture left to the format's own Color comes out closest, and quiet where the
    // picture is smooth, with the best quality at a lower luma strength.
    bool colourOptionGiven = noColor;
    for (const char* option : kQuietBestWithout)
        colourOptionGiven = colourOptionGiven || given.count(option) > 0;
    if (!colourOptionGiven && defaults.colours == 4 && defaults.cellW == 4 && defaults.cellH == 8) {
        o.bestColour = true;
        std::copy(std::begin(kQuietStrengths), std::end(kQuietStrengths), o.strengths);
    }
}

// How the help names the layouts of a default: "the VIC-II formats" for a whole family, "the
// other VIC-II formats" for the rest of one after the values named before, else their names.
std::string formatsPhrase(const std::vector<const LayoutDescriptor*>& group,
                          const std::vector<const LayoutDescriptor*>& named)
{
    std::vector<std::string> parts;
    for (const LayoutFamily family : {LayoutFamily::Vic2, LayoutFamily::Vdc}) {
        const char* familyName = family == LayoutFamily::Vic2 ? "VIC-II" : "VDC";
        int members = 0, inGroup = 0, namedBefore = 0;
        for (const LayoutDescriptor* l : layouts()) {
            if (l->family != family)
                continue;
            ++members;
            inGroup += std::count(group.begin(), group.end(), l) ? 1 : 0;
            namedBefore += std::count(named.begin(), named.end(), l) ? 1 : 0;
        }
        if (inGroup == 0)
            continue;
        // The family but a few: those few are shorter to name.
        std::vector<std::string> excluded;
        for (const LayoutDescriptor* l : layouts())
            if (l->family == family && !std::count(group.begin(), group.end(), l) &&
                !std::count(named.begin(), named.end(), l))
                excluded.push_back(l->formatName);
        if (inGroup == members)
            parts.push_back(std::string("the ") + familyName + " formats");
        else if (inGroup + namedBefore == members)
            parts.push_back(std::string("the other ") + familyName + " formats");
        else if (int(excluded.size()) * 2 < inGroup) {
            std::string but;
            for (const std::string& name : excluded)
                but += (but.empty() ? "" : " and ") + name;
            parts.push_back(std::string(namedBefore ? "the other " : "the ") + familyName + " formats but " + but);
        } else
            for (const LayoutDescriptor* l : group)
                if (l->family == family)
                    parts.push_back(l->formatName);
    }
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : " and ") + parts[i];
    return text;
}

// "8x8; 4x8 for koala and graphic3": an option's default with the layouts' own, each value
// with the layouts that bring it when nothing else is asked.
std::string defaultWithFormats(const std::string& name, const std::string& plain)
{
    std::vector<std::string> values;
    std::vector<std::vector<const LayoutDescriptor*>> groups;
    for (const LayoutDescriptor* l : layouts()) {
        const std::string value = layoutDefault(*l, l->defaults, name);
        if (value.empty())
            continue;
        const auto found = std::find(values.begin(), values.end(), value);
        if (found == values.end()) {
            values.push_back(value);
            groups.push_back({l});
        } else {
            groups[size_t(found - values.begin())].push_back(l);
        }
    }
    std::string text = plain;
    std::vector<const LayoutDescriptor*> named;
    for (size_t i = 0; i < values.size(); ++i) {
        text += (text.empty() ? "" : "; ") + values[i] + " for " + formatsPhrase(groups[i], named);
        named.insert(named.end(), groups[i].begin(), groups[i].end());
    }
    return text;
}

constexpr size_t kHelpWidth = 100;   // the longest line of the help
constexpr size_t kHelpColumn = 23;  // where an option's description starts

// How many characters the last line of text has.
size_t lastLineLength(const std::string& text)
{
    const size_t newline = text.rfind('\n');
    return text.size() - (newline == std::string::npos ? 0 : newline + 1);
}

// Appends a word to the last line of out after sep, or starts a line of indent spaces for it
// when it would pass kHelpWidth.
void appendWord(std::string& out, const std::string& word, const char* sep, size_t indent)
{
    const size_t column = lastLineLength(out);
    if (column > indent && column + std::strlen(sep) + word.size() > kHelpWidth)
        out += '\n' + std::string(indent, ' ');
    else if (column > indent)
        out += sep;
    out += word;
}

// Appends text, broken between words into lines of at most kHelpWidth.
void appendWrapped(std::string& out, const std::string& text, size_t indent)
{
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(' ', start), text.size());
        appendWord(out, text.substr(start, end - start), " ", indent);
        start = end + 1;
    }
}

std::string optionLines()
{
    std::string lines;
    for (const ConvertOption& o : convertOptions()) {
        lines += "  --" + o.name + (o.argument.empty() ? "" : " " + o.argument);
        if (lastLineLength(lines) >= kHelpColumn)   // too long for the column: the description goes below
            lines += '\n';
        lines.append(kHelpColumn - lastLineLength(lines), ' ');
        appendWrapped(lines, o.description, kHelpColumn);
        if (!o.defaultText.empty()) {
            // The first word after two blanks, the rest wrapped as the description is.
            const std::string shown = "[" + o.defaultText + "]";
            const size_t blank = std::min(shown.find(' '), shown.size());
            appendWord(lines, shown.substr(0, blank), "  ", kHelpColumn);
            if (blank < shown.size())
                appendWrapped(lines, shown.substr(blank + 1), kHelpColumn);
        }
        lines += '\n';
    }
    return lines;
}

// What convert does, its options and its exit status.
std::string convertBody()
{
    std::vector<std::string> extensions;
    for (const LayoutDescriptor* l : layoutsByExtension())
        extensions.push_back(std::string(".") + l->extension + " " + l->description);
    std::string body = "  ";
    appendWrapped(body,
                  "Imports INPUT (DISK.d64:NAME: the file NAME on a disk image) with the import settings, copies "
                  "it to the work image, runs Make (or Fast) when "
                  "--clusters is given, Color when --colours is given (or Dither when --dither is given) and saves "
                  "the work image as OUTPUT. The format "
                  "comes from --format or from the extension of OUTPUT: " +
                      listOf(extensions) +
                      "; .prg writes a runnable C64 program of --format (koala when not given). The format brings the defaults it needs for the options not given; a VIC-II format other "
                      "than koala and graphic3 takes their cell, colours, out pixel and background when given "
                      "--cell 4x8 or --colours 3 or 4. "
                      "Options (also --NAME=VALUE):",
                  2);
    body += '\n';
    body += optionLines();
    body += "  Exit status: 0 done; 1 a step failed (its message on standard error), or a picture of a batch\n"
            "  failed; 2 bad options; 130 stopped by Ctrl-C (no file is left half written).\n";
    return body;
}

} // namespace

const std::vector<ImportOption>& importOptions()
{
    static const std::vector<ImportOption> table = {
        {"crop", "L,R,T,B", "pixels cut from the left, right, top and bottom before scaling",
         "0,0,0,0", applyCrop},
        {"size", "COLSxROWS", "output size in cells, 0 or 3 and more each (0 follows the picture)", "0x0", applySize},
        {"grey", "", "import without colour", "off", applyGrey},
        {"luma-scale", "F", "luma is multiplied by F (0 <= F < 2)", "1.0", applyLumaScale},
        {"luma-bias", "F", "added to the scaled luma (-128 <= F < 128)", "0", applyLumaBias},
        {"luma-min", "N", "a luma below N becomes 0 (0..255)", "0", applyLumaMin},
        {"luma-max", "N", "a luma above N becomes N (0..255)", "255", applyLumaMax},
        {"chroma-scale", "F", "chroma is multiplied by F (0 <= F < 2)", "1.0", applyChromaScale},
        {"chroma-bias", "F", "added to the scaled chroma (-128 <= F < 128)", "0", applyChromaBias},
        {"hue-bias", "DEG", "degrees added to every hue (-180 <= DEG < 180)", "0", applyHueBias},
        {"chroma-clip-min", "N", "a pixel whose chroma is below N becomes grey (0..255)", "0", applyChromaClipMin},
        {"chroma-clip-luma-min", "N", "a pixel whose luma is below N becomes grey (0..255)", "0",
         applyChromaClipLumaMin},
        {"fit", "HOW", "with --size: crop to fill it, pad with black bars, or stretch", "crop", applyFit},
    };
    return table;
}

const ImportOption* findImportOption(const std::string& name)
{
    for (const ImportOption& o : importOptions())
        if (name == o.name)
            return &o;
    return nullptr;
}


const std::vector<ConvertOption>& convertOptions()
{
    static const std::vector<ConvertOption> table = [] {
        std::vector<ConvertOption> t = {
            {"format", "NAME", listOf(formatNames(true)) + "; OUTPUT must end in the format's extension when it has one", "from OUTPUT",
             applyFormat},
            {"cell", "WxH", "cell size in pixels, W*H at most 256", "8x8", applyCell},
            {"out-pixel", "R", "width / height of one target pixel, above 0", "1.000", applyOutPixel},
        };
        for (const ImportOption& o : importOptions())
            t.push_back(fromImportOption(o));
        const std::vector<ConvertOption> rest = {
            {"chip", "NAME", "TED, VDC, VIC-I or VIC-II: the chip of Color and Dither", "TED", applyChip},
            {"palette", "NAME|FILE",
             "load a bundled measured palette (colodore, pepto) or a VICE palette file (a name ending in .vpl or "
             "with a slash, or any file of that name) into the chip's colours before the import",
             "the chip's own", applyPalette},
            {"save-palette", "FILE", "write the chip's colours as a VICE palette file (.vpl)", "none",
             applyPath<&ConvertOptions::savePalettePath>},
            {"colours", "N",
             "run Color with N colours per cell (2, 3 or 4; sets \"/Cell\"); needs a chip other than TED; a "
             "format written from the characters of --clusters only takes \"/Cell\" (Color would clear them)",
             "no Color", applyColours},
            {"quality", "standard|best",
             "with --colours: best searches each cell's colours and places them against the picture as the "
             "screen shows it, low-passed as the eye sees it; with 4 colours the shared background too (slower, "
             "closer; koala's default)",
             "standard", applyQuality<&ConvertOptions::bestColour>},
            {"dither-mode", "diffusion|ordered|none",
             "with --colours: how Color places each cell's colours (\"Dithering\"): error diffusion, a regular "
             "Bayer 8x8 pattern between two of them, or each pixel the nearest; best searches the colours for it",
             "diffusion", applyDitherMode},
            {"background", "none|auto|N",
             "with --colours 4: the colour every cell starts with (\"Background\"), N a chip colour 0..15, "
             "auto the best of the most used",
             "none", applyBackground},
            {"load-address", "ADDR|none",
             "the CBM load address in front of a VIC-II or VDC file: $HHHH, 0xHHHH or decimal, 0..65535",
             "the layout's own", applyLoadAddress},
            {"vdc-header", "on|off", "the 16-byte header of a VDC layout that has one", "on", applyVdcHeader},
            {"prg", "",
             "write a runnable C64 program: a BASIC line (SYS 2061) at $0801, a viewer and the picture in one "
             "load, shown until a key is pressed (koala, doodle, vic-chars, fli or afli; koala when no --format is given); "
             "also for an OUTPUT ending in .prg",
             "off", applyFlag<&ConvertOptions::program>},
            {"border", "N", "with a runnable program: the border colour, a chip colour 0..15",
             "the picture's background", applyBorder},
            {"strengths", "Y,U,V", "dither strengths in percent, 0..100 each", "80,70,75", applyStrengths},
            {"dither", "", "run Dither onto the chip's palette", "off", applyFlag<&ConvertOptions::dither>},
            {"report", "",
             "print the Error Info text (work against source), then the blurred PSNR (RGB, sigma 1 and 2) of "
             "the picture against the source, for a Commodore bitmap file (Doodle, Koala, Graphic 3, VDC Graphic "
             "8 or dynamic) as it shows, and the cells that file shows in other colours; then its luma SSIM and "
             "isolated pixels",
             "off", applyFlag<&ConvertOptions::report>},
            {"clusters", "N",
             "run Make with \"Max\" N (8..512) after the copy: the output is the picture rebuilt from a character "
             "set of at most N characters",
             "no Make", applyClusters},
            {"fast", "", "with --clusters: run Fast (a first stage on the picture halved) instead of Make", "off",
             applyFlag<&ConvertOptions::fast>},
            {"new", "N", "with --clusters: the \"New\" limit of characters beside an old font (-1 for none)", "-1",
             applyNewLimit},
            {"font-dither", "on|off", "with --clusters: \"and Dither\", the final characters on the chip's colours",
             "on", applyFontDither},
            {"font-quality", "standard|high|best",
             "with --clusters: high runs Make's characters to the means of their cells and moves the least "
             "useful once; best moves them up to ten times (slower, closer to the picture)",
             "standard", applyFontQuality},
            {"dump-font", "FILE", "with --clusters: write the character set's font image as raw planes", "none",
             applyPath<&ConvertOptions::dumpFontPath>},
            {"dump", "FILE", "write the final work image as raw planes (as the dump verb)", "none",
             applyPath<&ConvertOptions::dumpPath>},
            {"preview", "FILE", "write the final work image as a picture, .png, .ppm or .bmp", "none",
             applyPath<&ConvertOptions::previewPath>},
            {"preview-geometry", "displayed|stored",
             "with --preview: the picture's shape as the screen shows it (each pixel widened or heightened by "
             "--out-pixel: a Koala's 160 x 200 shows at 320 x 200) or one picture pixel per stored pixel",
             "displayed", applyPreviewGeometry},
            {"display", "pixels|pal",
             "with --preview: the pixels, or the picture as a PAL screen shows it (PAL aspect)",
             "pixels", applyDisplay},
            {"target", "pixels|pal",
             "Best judged on its pixels or a PAL screen",
             "pixels", applyTarget},
            {"output-dir", "DIR",
             "convert one or more INPUTs, each into DIR/NAME.EXT (also -o DIR): NAME is the INPUT's name, EXT the "
             "extension of --format (its name for a format without one), else .koa, or the INPUT's own for .bmp, "
             ".ppm and .pgm; one status line a picture and a summary; exit status 1 when any failed. A DIR ending in .d64 "
             "is a 1541 disk image instead, each picture a file named after its INPUT: a runnable program (koala, "
             "or --format with --prg) or the file of --format; a disk the pictures would overfill is refused "
             "with the blocks needed and free",
             "one INPUT OUTPUT", applyOutputDir},
            {"jobs", "N",
             "with --output-dir: pictures converted at once, one core each; else the threads of --quality best, "
             "1..256",
             "one per core", applyJobs},
            {"charset", "FILE",
             "match each cell's glyph and colour against a character set of 2048 bytes (2050 with a load "
             "address, 4096 a ROM); OUTPUT ends in .petmate, .prg or .scr (screen, colour RAM)",
             "none", applyPath<&ConvertOptions::charsetPath>},
            {"charset-half", "upper|lower", "with --charset: a ROM's first or second half", "none",
             applyCharsetHalf},
            {"text-mode", "hires|multicolour|extended",
             "with --charset: one background; three shared colours; or four backgrounds and 64 glyphs",
             "hires", applyTextMode},
            {"verbose", "", "print every message and Quick Info line of the commands", "off",
             applyFlag<&ConvertOptions::verbose>},
            {"mode", "standard|fli|afli",
             "with --colours: \"Mode\", the colours of a character's pixel rows (fli 4x1 cells, afli 8x1)",
             "standard", applyLineMode},
            {"fli-bug", "blank|use|blank-both", "\"FLI bug\": the three leftmost columns blank, used, or blank on both sides",
             "blank", applyFliBug},
            {"help", "", "print this help", "", applyFlag<&ConvertOptions::help>},
        };
        t.insert(t.end(), rest.begin(), rest.end());
        for (ConvertOption& o : t)
            o.defaultText = defaultWithFormats(o.name, o.defaultText);
        return t;
    }();
    return table;
}

bool keepsFont(const ConvertOptions& o) { return o.format && keepsFont(layoutOf(*o.format), o.clusters != 0); }

LayoutInput layoutInput(const ConvertOptions& o)
{
    LayoutInput in;
    in.chip = VideoChip(o.chip);
    in.cellW = o.cellWidth;
    in.cellH = o.cellHeight;
    in.columns = o.import.outCols;
    in.rows = o.import.outRows;
    // Without --colours a layout of characters takes "/Cell" as the window starts it, 2.
    in.coloursPerCell = o.colours == 0 && keepsFont(o) ? 2 : o.colours;
    in.coloured = o.colours != 0 && !keepsFont(o);
    in.hasFont = keepsFont(o);
    in.fontDropped = o.clusters != 0 && !keepsFont(o);
    in.glyphs = keepsFont(o) ? o.clusters : 0;
    // A size in cells fixes the work image's; 0 follows the picture, known after the import.
    in.pixelW = int(in.columns * in.cellW);
    in.pixelH = int(in.rows * in.cellH);
    return in;
}

int chipPosition(const std::string& name)
{
    static const char* names[] = {"ted", "vdc", "vic-i", "vic-ii"};
    const std::string n = lower(name);
    for (int i = 0; i < 4; ++i)
        if (n == names[i])
            return i;
    return -1;
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// A file convert writes that is one it reads would be lost before the work is done.
bool checkInputsKept(const ConvertOptions& o, std::string& error)
{
    const std::pair<const std::string*, const char*> inputs[] = {{&o.input, "the input picture"},
                                                                 {&o.palettePath, "the --palette file"}};
    const std::pair<const std::string*, const char*> outputs[] = {
        {&o.output, "OUTPUT"},       {&o.savePalettePath, "--save-palette"}, {&o.dumpPath, "--dump"},
        {&o.previewPath, "--preview"}, {&o.dumpFontPath, "--dump-font"}};
    for (const auto& [written, option] : outputs)
        for (const auto& [read, what] : inputs)
            if (sameFile(*written, *read)) {
                error = std::string(option) + ": " + quoted(*written) + " is " + what + ": it would be written over";
                return false;
            }
    return true;
}

} // namespace

bool parseConvertArguments(const std::vector<std::string>& args, ConvertOptions& o, std::string& error)
{
    std::vector<std::string> positional;
    int lumaMinGiven = -1, lumaMaxGiven = -1;   // as given, before Min and Max adjust each other
    GivenOptions given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            positional.insert(positional.end(), args.begin() + std::ptrdiff_t(i) + 1, args.end());
            break;
        }
        const bool shortOption = arg == "-h" || arg == "-o";
        if (!shortOption && (arg.size() < 3 || arg.compare(0, 2, "--") != 0)) {
            positional.push_back(arg);
            continue;
        }
        std::string name = arg == "-h" ? "help" : arg == "-o" ? "output-dir" : arg.substr(2);
        std::string value;
        bool hasValue = false;
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
            hasValue = true;
        }
        const std::string option = "--" + name;
        const ConvertOption* row = findConvertOption(name);
        if (!row) {
            error = "unknown option " + option + nearestOptionNote(name);
            return false;
        }
        if (row->argument.empty()) {
            if (hasValue) {
                error = option + " takes no value";
                return false;
            }
            value = "on";
        } else if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = option + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!batchOption(name)) {
            o.passThrough.push_back(arg);
            if (!row->argument.empty() && !hasValue)
                o.passThrough.push_back(value);
        }
        if (row->argument == "FILE" && value.empty()) {
            error = option + " needs a file name";
            return false;
        }
        std::string why;
        if (!row->apply(o, value, why)) {
            error = option + ": " + why;
            return false;
        }
        given[name] = value;
        if (name == "luma-min")
            lumaMinGiven = o.import.lumaMin;
        if (name == "luma-max")
            lumaMaxGiven = o.import.lumaMax;
    }
    if (o.help)
        return true;

    if (!o.outputDir.empty()) {
        // Each picture's own convert checks the rest (see Batch.cpp).
        if (positional.empty()) {
            error = "--output-dir needs one INPUT or more";
            return false;
        }
        // Every picture would write the one file these name, at the same time.
        for (const auto& [path, option] : {std::pair{&o.previewPath, "--preview"}, std::pair{&o.dumpPath, "--dump"},
                                           std::pair{&o.dumpFontPath, "--dump-font"},
                                           std::pair{&o.savePalettePath, "--save-palette"}})
            if (!path->empty()) {
                error = std::string(option) + " names one file: it cannot go with --output-dir";
                return false;
            }
        o.inputs = positional;
        return true;
    }
    if (positional.size() != 2) {
        error = positional.size() < 2 ? "convert needs INPUT and OUTPUT"
                                      : "convert takes one INPUT and one OUTPUT (or INPUT... --output-dir DIR)";
        return false;
    }
    o.input = positional[0];
    o.output = positional[1];

    const std::string extension = fileExtension(o.output);
    if (o.charsetPath.empty()) {
        for (const char* option : {"charset-half", "text-mode"})
            if (given.count(option)) {
                error = std::string("--") + option + " needs --charset FILE";
                return false;
            }
    } else {
        for (const char* option : {"format", "prg", "clusters", "colours", "dither", "report"})
            if (given.count(option)) {
                error = std::string("--") + option + " does not go with --charset: the text screen is the output";
                return false;
            }
        o.textOutput = textOutputOf(o.output);
        if (o.textOutput == TextOutput::None) {
            error = "with --charset, OUTPUT ends in .petmate, .prg or .scr: " + quoted(o.output);
            return false;
        }
        if (o.textOutput != TextOutput::Program && o.border >= 0) {
            error = "--border needs a runnable program (an OUTPUT ending in .prg)";
            return false;
        }
        // The screen of the C64's characters: its chip, size and palette, no Color.
        o.format = SaveType::Vic2Characters;
        applyFormatDefaults(o, given);
        o.colours = 0;
        if (o.cellWidth != 8 || o.cellHeight != 8) {
            error = "--charset needs cells of 8x8: a glyph is 8 pixels wide and 8 high";
            return false;
        }
        return true;
    }
    // Save As picks the file type by the name's extension, so the two have to agree.
    o.program = o.program || isProgramName(o.output);
    if (!o.format && o.program) {
        o.format = SaveType::Koala;
    } else if (!o.format) {
        const LayoutDescriptor* byExtension = layoutByExtension(extension);
        if (!byExtension) {
            error = "cannot tell the format of " + quoted(o.output) + ": name it " + listOf(extensionsWritten()) +
                    ", or give --format";
            return false;
        }
        o.format = byExtension->type;
    } else if (const LayoutDescriptor* asked = &layoutOf(*o.format);
               !o.program && *asked->extension && !hasExtension(*asked, extension)) {
        error = "the output of --format " + std::string(asked->formatName) + " must end in ." + asked->extension;
        return false;
    }

    if (o.program) {
        const ProgramRefusal why = programPossible(layoutOf(*o.format));
        if (why != ProgramRefusal::None) {
            error = "no runnable program: " + programRefusalText(why, layoutOf(*o.format));
            return false;
        }
    } else if (o.border >= 0) {
        error = "--border needs a runnable program (an OUTPUT ending in .prg, or --prg)";
        return false;
    }
    applyFormatDefaults(o, given);

    // The import needs whole images of at most 2048 pixels and at least 3 cells across and down.
    const long long cols = o.import.outCols, rows = o.import.outRows;
    if ((cols != 0 && cols < 3) || (rows != 0 && rows < 3)) {
        error = "--size: at least 3 cells across and down (or 0 to follow the picture)";
        return false;
    }
    if (cols * o.cellWidth > CYuvImage::kMaxSide || rows * o.cellHeight > CYuvImage::kMaxSide) {
        error = "--size: " + std::to_string(cols) + "x" + std::to_string(rows) + " cells of " +
                std::to_string(o.cellWidth) + "x" + std::to_string(o.cellHeight) + " pixels exceed 2048 pixels";
        return false;
    }
    if (cols * rows > 65000) {
        error = "--size: more than 65000 cells";
        return false;
    }
    if (lumaMinGiven >= 0 && lumaMaxGiven >= 0 && lumaMinGiven > lumaMaxGiven) {
        error = "--luma-min is above --luma-max";
        return false;
    }
    if (o.colours != 0 && o.chip == 0) {
        error = "--colours needs --chip VDC, VIC-I or VIC-II (TED shows and dithers only)";
        return false;
    }
    if (o.colours == 0 && o.bestColour) {
        error = "--quality needs --colours N (the best quality is one of Color)";
        return false;
    }
    if (o.palTarget && !o.bestColour) {
        error = "--target pal needs --quality best (the standard quality places colours by the pixels)";
        return false;
    }
    if (o.colours == 0 && o.ditherMode != 0) {
        error = "--dither-mode needs --colours N (it is how Color places the colours; --dither diffuses)";
        return false;
    }
    if (o.colours != 0 && o.dither) {
        error = "--colours and --dither exclude each other (Color dithers with the colours it picks)";
        return false;
    }
    if (o.clusters == 0 && (o.fast || o.newLimit != -1 || !o.fontDither || o.fontQuality != 0 || !o.dumpFontPath.empty())) {
        error = std::string(o.fast                ? "--fast"
                            : o.newLimit != -1    ? "--new"
                            : !o.fontDither       ? "--font-dither"
                            : o.fontQuality != 0  ? "--font-quality"
                                                  : "--dump-font") +
                " needs --clusters N";
        return false;
    }
    if (!checkLayoutOptions(o, given, error))
        return false;
    // Color starts every cell with the background only when it limits cells to four colours.
    if (given.count("background") && o.background != item::BackgroundNone && o.colours != 4) {
        error = "--background needs --colours 4 (the shared background is one of a cell's four colours)" +
                notGiven(given, {"colours"});
        return false;
    }
    if (!o.previewPath.empty() && !isPictureName(o.previewPath)) {
        error = "--preview: name the picture .png, .ppm or .bmp";
        return false;
    }
    return checkInputsKept(o, error);
}

std::string helpText()
{
    return "Usage:\n"
           "  pictavorn [PICTURE]                  open the window (and import PICTURE)\n"
           "  pictavorn convert INPUT OUTPUT [options]\n"
           "  pictavorn convert INPUT... -o DIR [options] [--jobs N]\n"
           "  pictavorn run SCRIPT|-               run the window's commands from SCRIPT (- reads standard input)\n"
           "  pictavorn --help                     this text\n"
           "  pictavorn --version                  the version\n"
           "\n"
           "convert INPUT OUTPUT [options]\n"
           "convert INPUT... --output-dir DIR [options] [--jobs N]\n" +
           convertBody() + "\n" + runHelpText();
}

std::string runHelpText()
{
    return "run SCRIPT|-\n"
           "  One command per line; words as in a shell (\"double\" or 'single' quotes group, a\n"
           "  backslash escapes, # starts a comment); blank lines are skipped. A CONTROL is named\n"
           "  by its label (\"Cell X\", \"Cell X (work)\", \"Filter (source)\", \"New (clusters)\",\n"
           "  \"Clear (font)\", \"Chip\", \"Target\", \"Old count\", ...) or by its id (1003).\n"
           "  set CONTROL VALUE       type VALUE into an edit and leave it (\"File\" names the picture)\n"
           "  choose CONTROL ITEM     choose a list item by its text, or by its index from 0\n"
           "  tick CONTROL on|off     tick or clear a check box\n"
           "  press CONTROL           press a button (\"Import\", \"Copy\", \"Color\", \"Save As...\", ...)\n"
           "  answer yes|no|ok|cancel queue the answer of the next question; a question without\n"
           "                          one takes its default button\n"
           "  print CONTROL           print an edit's text, a list's chosen item, a check box's on/off;\n"
           "                          the cluster list (1031) a row a line, cluster TAB matches\n"
           "  print \"Cluster Analysis\"\n"
           "                          the cluster window's caption and text (nothing while hidden)\n"
           "  export-view source|work FILE\n"
           "                          write a view as it is shown, .png, .ppm or .bmp\n"
           "  dump source|work|font FILE\n"
           "                          write an image as a line \"YUV8 W H\" and the W*H bytes of Y,\n"
           "                          of U and of V (U and V as two's-complement bytes)\n"
           "  saveas KIND PATH        \"Save As...\" with KIND \"24-Bit Color (BMP / PPM)\",\n"
           "                          \"8-Bit Gray scale (BMP / PGM)\", \"VIC-II Image\" or \"VDC Image\";\n"
           "                          a PATH with a layout's extension (.koa, .dd, ...) presses that\n"
           "                          layout in its dialog before the queued lines\n"
           "  dialog CAPTION LINE     queue LINE (set, type, slide, choose, press, tick, print or\n"
           "                          controls, naming a control by its label or id) for the next\n"
           "                          dialog with CAPTION: \"Save VIC-II...\", \"Save VDC...\", or\n"
           "                          \"Dialog\" for \"Advanced...\" (controls \"X\", \"Units\", 1032,\n"
           "                          \"Luminance Scale\", ...); when its lines are used up it closes\n"
           "                          with OK; controls prints \"[Control] ID EHV TEXT\" a control:\n"
           "                          E enabled, H the button Enter presses, V visible; a line\n"
           "                          whose dialog never opens is told at the end (status 1)\n"
           "  advanced NAME VALUE     change a setting of \"Advanced...\" for the next import: NAME is\n"
           "                          a convert option above without its dashes (crop, size,\n"
           "                          luma-scale, ..., grey on|off)\n"
           "  about                   show the About box\n"
           "  close                   Escape in the window: while the work image is not saved, asks\n"
           "                          to save it (answer save, discard or cancel, the default);\n"
           "                          discard, a save that is made, or nothing to lose ends the\n"
           "                          script there\n"
           "  undo, redo              take back the last change of the work image or the clusters,\n"
           "                          or take it again (Ctrl+Z, Ctrl+Shift+Z in the window)\n"
           "  title                   print the window's title, \"[Title] TEXT\"\n"
           "  recent                  print the pictures imported lately, \"[Recent] PATH\" a line\n"
           "  zoom in|out|fit|N       draw the views N times (in, out: a step from now; fit: the\n"
           "                          largest whole factor that fits), \"[Zoom] Nx|fit\"\n"
           "  palette                 print the chip's colours, \"[Palette] CHIP I Y U V\" a line\n"
           "  settings                print the import settings, \"[Settings] NAME VALUE\" a line\n"
           "  click work X Y          release the left button at X, Y of the work picture as shown\n"
           "  select-cluster K on|off select or deselect the cluster list's row of cluster K\n"
           "  file PATH               queue PATH as the answer of the next file dialog: \"Old\" with\n"
           "                          \"Fixed\" ticked (a character set), \"Save (font)\" with \"Fixed\"\n"
           "                          (the text screen: .petmate, .prg or .scr), Palette Edit's\n"
           "                          \"Load...\" and \"Save...\"; without one a file dialog is cancelled\n"
           "  Messages print as \"[Caption] text\", Quick Info as \"[Quick Info] text\", questions\n"
           "  as \"[Caption] text\" and \"[Answer] the answer taken\". \"Browse...\" has no file\n"
           "  dialog here (it is cancelled). A refused number in \"Advanced...\" prints\n"
           "  \"[Beep] 3000 Hz 100 ms\".\n"
           "  There is no screen: the monitor counts as 0 x 0 mm, so \"Your Pixel\" starts at 1.000\n"
           "  (set it with set \"Your Pixel\" VALUE).\n"
           "  Exit status: 0 done; 1 a command reported an error or a dialog line was never used;\n"
           "  2 the script cannot run (an unknown\n"
           "  verb, control or item, or a script that cannot be read; nothing runs then).\n";
}

std::string convertHelpText()
{
    return "Usage: pictavorn convert INPUT OUTPUT [options]\n"
           "       pictavorn convert INPUT... -o DIR [options] [--jobs N]\n" +
           convertBody() +
           "\n"
           "EXAMPLES\n"
           "  pictavorn convert photo.jpg photo.koa\n"
           "  pictavorn convert photo.jpg photo.dd --preview look.png\n"
           "  pictavorn convert photo.jpg photo.prg --format doodle\n"
           "  pictavorn convert photos/*.jpg -o pictures.d64\n"
           "  pictavorn convert photo.jpg out.ppm --size 40x25 --report\n"
           "  pictavorn convert photo.jpg out.pgm --size 40x25 --luma-scale 1.2 --preview look.png\n"
           "  pictavorn convert photo.jpg out.ppm --chip VIC-II --cell 4x8 --size 40x25 --colours 3\n"
           "  pictavorn convert photo.jpg out.ppm --chip VIC-II --size 40x25 --clusters 256 --preview look.png\n"
           "  pictavorn convert photos/*.jpg -o out --format koala --chip VIC-II --cell 4x8 --size 40x25 --colours 4\n";
}

std::string convertOptionsMarkdown()
{
    std::string table = "| option | meaning | default |\n|---|---|---|\n";
    for (const ConvertOption& o : convertOptions()) {
        // A bar inside a cell would end it.
        auto cell = [](const std::string& text) {
            std::string escaped;
            for (char c : text)
                escaped += c == '|' ? std::string("\\|") : std::string(1, c);
            return escaped;
        };
        table += "| `--" + o.name + (o.argument.empty() ? "" : " " + cell(o.argument)) + "` | " + cell(o.description) +
                 " | " + o.defaultText + " |\n";
    }
    return table;
}

