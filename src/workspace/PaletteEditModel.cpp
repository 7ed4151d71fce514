#include "workspace/PaletteEditModel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "image/PictureFile.h"
#include "output/FileWriter.h"
#include "palette/BundledPalettes.h"
#include "palette/NumberText.h"
#include "palette/VicePalette.h"
#include "workspace/UserInterface.h"

using namespace paledit;
using Kind = DialogControlKind;

namespace {

constexpr StepRange kByte{0, 255};
constexpr StepRange kSigned{-128, 127};
constexpr StepRange kHue{0, 359};
constexpr StepRange kWeight{0, 9999};

constexpr int kRgbw[4] = {R, G, B, W};
constexpr int kCmyk[4] = {C, M, CmykY, K};
constexpr int kYPbPr[3] = {Y, Pb, Pr};
constexpr int kYhch[3] = {YhchY, YhchH, YhchCh};
constexpr int kYcbcr[3] = {YcbcrY, Cb, Cr};
constexpr int kYuv[3] = {YuvY, U, V};
constexpr int kYdbdr[3] = {YdbdrY, Db, Dr};
constexpr int kYiq[3] = {YiqY, I, Q};
constexpr int kWeightBoxes[3] = {Yr, Yg, Yb};

struct HueGroup {
    HueSpace space;
    PaletteEditModel::Source source;
    int boxes[3];
    int group, sLabel;
    char last;   // the caption's last letter
};
// In the order the refresh writes them.
constexpr HueGroup kHueGroups[4] = {
    {HueSpace::HSY, PaletteEditModel::Source::HSY, {HsyH, HsyS, HsyY}, HsyGroup, HsySLabel, 'Y'},
    {HueSpace::HSV, PaletteEditModel::Source::HSV, {HsvH, HsvS, HsvV}, HsvGroup, HsvSLabel, 'V'},
    {HueSpace::HSL, PaletteEditModel::Source::HSL, {HslH, HslS, HslL}, HslGroup, HslSLabel, 'L'},
    {HueSpace::HSI, PaletteEditModel::Source::HSI, {HsiH, HsiS, HsiI}, HsiGroup, HsiSLabel, 'I'},
};

int sameValue(int v) { return v; }

// The boxes that each give one master component alone (0 Y, 1 Pb, 2 Pr).
struct ComponentBox {
    int id;
    PaletteEditModel::Source source;
    int component;
    int (*fromInt)(int);
    int (*fromDecimal)(double);
};
using S = PaletteEditModel::Source;
constexpr ComponentBox kComponentBoxes[] = {
    {Y, S::YPbPr, 0, sameValue, nullptr},    {Pb, S::YPbPr, 1, sameValue, nullptr},
    {Pr, S::YPbPr, 2, sameValue, nullptr},   {YcbcrY, S::YCbCr, 0, ycbcrYToY, nullptr},
    {Cb, S::YCbCr, 1, cbToPb, nullptr},      {Cr, S::YCbCr, 2, crToPr, nullptr},
    {YuvY, S::YUV, 0, nullptr, yuvYToY},     {U, S::YUV, 1, nullptr, uToPb},
    {V, S::YUV, 2, nullptr, vToPr},          {YdbdrY, S::YDbDr, 0, nullptr, yuvYToY},
    {Db, S::YDbDr, 1, nullptr, dbToPb},      {Dr, S::YDbDr, 2, nullptr, drToPr},
};

const char* const kListColumns[9] = {"Chip#", "Luma", "Hue", "Chroma", "Pb", "Pr", "R", "G", "B"};

const char* kVplOpenFilter = "VICE palette files (*.vpl);;All files (*)";
const char* kVplSaveFilter = "VICE palette file (*.vpl);;Any file (*)";

int clampByte(int v) { return std::clamp(v, 0, 255); }

// A re-expressed colour may leave 8 bits: it is stored at the nearest end, never wrapped.
void store(ChipColor& c, const YPbPr& v)
{
    c.y = uint8_t(std::clamp(v.y, 0, 255));
    c.u = int8_t(std::clamp(v.pb, -128, 127));
    c.v = int8_t(std::clamp(v.pr, -128, 127));
}

} // namespace

std::string paletteEditCaption(const char* chipName, int count)
{
    return std::string("Edit ") + chipName + " Palette (" + std::to_string(count) + " colors)";
}

PaletteEditModel::PaletteEditModel(ChipPalette& palette, const char* chipName, UserInterface& ui)
    : palette_(palette), ui_(ui), caption_(paletteEditCaption(chipName, palette.count))
{
    add(Ok, Kind::Button, "OK", "");
    add(Cancel, Kind::Button, "Cancel", "");
    add(List, Kind::List, "", "");
    add(Swatch, Kind::Swatch, "", "");
    add(Y, Kind::Edit, "Y", "YPbPr", Y + 1, kByte);
    add(Pb, Kind::Edit, "Pb", "YPbPr", Pb + 1, kSigned);
    add(Pr, Kind::Edit, "Pr", "YPbPr", Pr + 1, kSigned);
    add(R, Kind::Edit, "R", "RGBW", R + 1, kByte);
    add(G, Kind::Edit, "G", "RGBW", G + 1, kByte);
    add(B, Kind::Edit, "B", "RGBW", B + 1, kByte);
    add(W, Kind::Edit, "W", "RGBW", W + 1, {-255, 255});
    add(HsyY, Kind::Edit, "Y", "HSY", HsyY + 1, kByte);
    add(HsyH, Kind::Edit, "H", "HSY", HsyH + 1, kHue);
    add(HsyS, Kind::Edit, "S", "HSY", HsyS + 1, kByte);
    add(C, Kind::Edit, "C", "CMYK", C + 1, kByte);
    add(M, Kind::Edit, "M", "CMYK", M + 1, kByte);
    add(CmykY, Kind::Edit, "Y", "CMYK", CmykY + 1, kByte);
    add(K, Kind::Edit, "K", "CMYK", K + 1, {-255, 255});
    add(YcbcrY, Kind::Edit, "Y", "YCbCr", YcbcrY + 1, {16, 235});
    add(Cb, Kind::Edit, "Cb", "YCbCr", Cb + 1, {16, 240});
    add(Cr, Kind::Edit, "Cr", "YCbCr", Cr + 1, {16, 240});
    add(HsvH, Kind::Edit, "H", "HSV", HsvH + 1, kHue);
    add(HsvS, Kind::Edit, "S", "HSV", HsvS + 1, kByte);
    add(HsvV, Kind::Edit, "V", "HSV", HsvV + 1, kByte);
    add(HslH, Kind::Edit, "H", "HSL", HslH + 1, kHue);
    add(HslS, Kind::Edit, "S", "HSL", HslS + 1, kByte);
    add(HslL, Kind::Edit, "L", "HSL", HslL + 1, kByte);
    add(HueModeCombo, Kind::Combo, "H+", "");
    add(YhchY, Kind::Edit, "Y", "YHCh", YhchY + 1, kByte);
    add(YhchH, Kind::Edit, "H", "YHCh", YhchH + 1, kHue);
    add(YhchCh, Kind::Edit, "Ch", "YHCh", YhchCh + 1, kByte);
    add(HsiH, Kind::Edit, "H", "HSI", HsiH + 1, kHue);
    add(HsiS, Kind::Edit, "S", "HSI", HsiS + 1, kByte);
    add(HsiI, Kind::Edit, "I", "HSI", HsiI + 1, kByte);
    add(YdbdrY, Kind::Edit, "Y", "YDbDr", 0);
    add(Db, Kind::Edit, "Db", "YDbDr", 0);
    add(Dr, Kind::Edit, "Dr", "YDbDr", 0);
    add(YiqY, Kind::Edit, "Y", "YIQ", 0);
    add(I, Kind::Edit, "I", "YIQ", 0);
    add(Q, Kind::Edit, "Q", "YIQ", 0);
    add(YuvY, Kind::Edit, "Y", "YUV", 0);
    add(U, Kind::Edit, "U", "YUV", 0);
    add(V, Kind::Edit, "V", "YUV", 0);
    add(Grayness, Kind::ReadOnlyEdit, "Grayness", "");
    for (const HueGroup& g : kHueGroups) {
        add(g.group, Kind::Group, "", "");
        add(g.sLabel, Kind::Label, "", "");
    }
    add(Apply, Kind::Button, "Apply", "");
    add(Revert, Kind::Button, "Revert", "");
    add(Weights, Kind::Combo, "Weights", "");
    add(Yg, Kind::Edit, "Yg", "", Yg + 1, kWeight);
    add(Yb, Kind::Edit, "Yb", "", Yb + 1, kWeight);
    add(Yr, Kind::Edit, "Yr", "", Yr + 1, kWeight);
    add(Load, Kind::Button, "Load...", "");
    add(Save, Kind::Button, "Save...", "");
    add(Bundled, Kind::Combo, "Bundled", "");
    std::sort(controls_.begin(), controls_.end(),
              [](const DialogControl& a, const DialogControl& b) { return a.id < b.id; });

    at(List).items.assign(std::begin(kListColumns), std::end(kListColumns));   // the column headers
    at(Swatch).visible = false;
    // The measured palettes that come with the program are of the VIC-II's sixteen colours.
    if (std::string(chipName) == "VIC-II")
        at(Bundled).items = bundledPaletteNames();
    at(Bundled).enabled = !at(Bundled).items.empty();
    at(HueModeCombo).items = {"Saturation", "Chroma"};
    at(HueModeCombo).selection = 0;
    for (const LumaPreset& p : kLumaPresets)
        at(Weights).items.push_back(p.name);
    at(Weights).items.push_back(kCustomWeightsName);
    setEnabled(Apply, false);
    setEnabled(Revert, false);
    chooseHueMode(0);
    // Opening: "ITU 601" handled as a preset choice builds the weights and fills the list.
    choosePreset(0);
    source_ = Source::Idle;
}

void PaletteEditModel::add(int id, DialogControlKind kind, const char* label, const char* group, int upDown,
                           StepRange range)
{
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.label = label;
    c.group = group;
    c.upDown = upDown;
    c.range = range;
    if (kind == Kind::Button)
        c.text = label;
    controls_.push_back(std::move(c));
}

DialogControl& PaletteEditModel::at(int id)
{
    const auto it = std::lower_bound(controls_.begin(), controls_.end(), id,
                                     [](const DialogControl& c, int v) { return c.id < v; });
    return *it;   // every id used is one of the table's
}

const std::string& PaletteEditModel::text(int id) const { return find(id)->text; }

void PaletteEditModel::write(int id, const std::string& text)
{
    DialogControl& c = at(id);
    if (c.text != text) {
        c.text = text;
        ++revision_;
    }
}

void PaletteEditModel::setFlag(int id, bool flag)
{
    DialogControl& c = at(id);
    if (c.highlighted != flag) {
        c.highlighted = flag;
        ++revision_;
    }
}

void PaletteEditModel::setFlags(const int (&ids)[3], const Flags3& flags)
{
    for (int i = 0; i < 3; ++i)
        setFlag(ids[i], flags[size_t(i)]);
}

void PaletteEditModel::setFlags(const int (&ids)[4], const Flags4& flags)
{
    for (int i = 0; i < 4; ++i)
        setFlag(ids[i], flags[size_t(i)]);
}

void PaletteEditModel::setEnabled(int id, bool enabled)
{
    DialogControl& c = at(id);
    if (c.enabled != enabled) {
        c.enabled = enabled;
        ++revision_;
    }
}

int PaletteEditModel::boxInt(int id) const { return readIntPrefix(text(id)); }
double PaletteEditModel::boxDecimal(int id) const { return readDecimalPrefix(text(id)); }

// --- The list and the selection ---

void PaletteEditModel::fillList()
{
    auto& rows = at(List).rows;
    rows.clear();
    for (int i = 0; i < palette_.count; ++i) {
        const ChipColor& c = palette_.colours[i];
        const YPbPr v{c.y, c.u, c.v};
        const Yhch yhch = yPbPrToYhch(matrix_, v);
        const Rgb rgb = yPbPrToRgb(matrix_, v.y, v.pb, v.pr);
        rows.push_back({formatInt(i), formatInt(v.y), yhch.ch == 0 ? std::string("n/a") : formatInt(yhch.h),
                        formatInt(yhch.ch), formatInt(v.pb), formatInt(v.pr), formatInt(rgb.r), formatInt(rgb.g),
                        formatInt(rgb.b)});
    }
    ++revision_;
}

void PaletteEditModel::showSwatch(const Rgb& rgb)
{
    DialogControl& s = at(Swatch);
    s.colour = {clampByte(rgb.r), clampByte(rgb.g), clampByte(rgb.b)};
    s.visible = true;
    s.text = std::to_string(s.colour.r) + ',' + std::to_string(s.colour.g) + ',' + std::to_string(s.colour.b);
    ++revision_;
}

void PaletteEditModel::offerPendingChanges()
{
    if (selected_ < 0 || !currentValid() || !changed())
        return;
    const Answer a = ui_.ask("Save changes to color# " + std::to_string(selected_) + " ?", "Palette Edit",
                             Buttons::YesNo, MessageIcon::Question, Answer::Yes);
    if (a == Answer::Yes)
        applyCurrent();
}

void PaletteEditModel::applyCurrent()
{
    store(palette_.colours[selected_], current_);
    baseline_ = current_;
    fillList();
}

void PaletteEditModel::selectRow(int row)
{
    if (row >= 0) {
        if (row == selected_)
            return;
        if (selected_ >= 0)
            offerPendingChanges();
        for (DialogControl& c : controls_)
            if (c.kind == Kind::Edit && c.id != Yr && c.id != Yg && c.id != Yb)
                c.highlighted = false;
        selected_ = row;
        at(List).selection = row;
        const ChipColor& c = palette_.colours[row];
        current_ = baseline_ = YPbPr{c.y, c.u, c.v};
        refreshFromYPbPr();
        ++revision_;
        return;
    }
    if (source_ == Source::LumaWeights)
        return;   // the list reports the deselection of its refill
    if (selected_ >= 0) {
        offerPendingChanges();
        at(Swatch).visible = false;
        write(Grayness, "");
    }
    source_ = Source::Idle;
    selected_ = -1;
    at(List).selection = -1;
    ++revision_;
}

// --- Refreshing the groups ---

void PaletteEditModel::refreshFromYPbPr()
{
    const bool wasIdle = source_ == Source::Idle;
    if (source_ != Source::YPbPr) {
        write(Y, formatInt(current_.y));
        write(Pb, formatInt(current_.pb));
        write(Pr, formatInt(current_.pr));
    }
    if (wasIdle)
        source_ = Source::YPbPr;
    setFlags(kYPbPr, yPbPrFlags(current_));
    const bool valid = currentValid();
    setEnabled(Ok, valid);
    setEnabled(Apply, valid && changed());
    setEnabled(Revert, changed());
    if (source_ == Source::YPbPr || source_ == Source::YCbCr || source_ == Source::YHCh ||
        source_ == Source::YDbDr || source_ == Source::YUV) {
        const Rgb rgb = yPbPrToRgb(matrix_, current_.y, current_.pb, current_.pr);
        showSwatch(rgb);
        showRgbw(rgb);
        showHueGroups(rgb);
        showCmyk(rgb);
    }
    showYPbPrGroups();
    if (wasIdle)
        source_ = Source::Idle;
}

void PaletteEditModel::showRgbw(const Rgb& rgb)
{
    write(R, formatInt(rgb.r));
    write(G, formatInt(rgb.g));
    write(B, formatInt(rgb.b));
    write(W, "0");
    setFlags(kRgbw, rgbwFlags(rgb.r, rgb.g, rgb.b, 0));
}

void PaletteEditModel::showCmyk(const Rgb& rgb)
{
    const Cmyk v = rgbToCmyk(rgb);
    write(C, formatInt(v.c));
    write(M, formatInt(v.m));
    write(CmykY, formatInt(v.y));
    write(K, formatInt(v.k));
    setFlags(kCmyk, cmykShownFlags(rgb, v));
}

void PaletteEditModel::showHueGroups(const Rgb& rgb)
{
    for (const HueGroup& g : kHueGroups) {
        const HueValues v = rgbToHueSpace(g.space, hueMode_, rgb, current_.y);
        if (source_ != g.source) {
            write(g.boxes[0], formatInt(v.h));
            write(g.boxes[1], formatInt(v.s));
            write(g.boxes[2], formatInt(v.third));
        }
        setFlags(g.boxes, hueSpaceFlags(v));
    }
    write(Grayness, formatInt(grayness(rgb)));
}

// A group that follows the master colour: rewritten unless it is being typed in; its flags
// always follow.
void PaletteEditModel::showGroup(Source group, const int (&ids)[3], const std::array<std::string, 3>& texts,
                                 const Flags3& flags)
{
    if (source_ != group)
        for (int i = 0; i < 3; ++i)
            write(ids[i], texts[size_t(i)]);
    setFlags(ids, flags);
}

void PaletteEditModel::showYPbPrGroups()
{
    const Yhch h = yPbPrToYhch(matrix_, current_);
    showGroup(Source::YHCh, kYhch, {formatInt(h.y), formatInt(h.h), formatInt(h.ch)}, yhchFlags(h));
    const Ycbcr c = yPbPrToYcbcr(current_);
    showGroup(Source::YCbCr, kYcbcr, {formatInt(c.y), formatInt(c.cb), formatInt(c.cr)}, ycbcrFlags(c));
    const auto decimals = [this](Source group, const int (&ids)[3], const Decimal3& v, const Flags3& flags) {
        showGroup(group, ids, {formatDecimal(v.a), formatDecimal(v.b), formatDecimal(v.c)}, flags);
    };
    const Decimal3 yuv = yPbPrToYuv(current_);
    decimals(Source::YUV, kYuv, yuv, yuvFlags(yuv));
    const Decimal3 yiq = yPbPrToYiq(matrix_, current_);
    decimals(Source::YIQ, kYiq, yiq, yiqFlags(yiq));
    const Decimal3 ydbdr = yPbPrToYdbdr(current_);
    decimals(Source::YDbDr, kYdbdr, ydbdr, ydbdrFlags(ydbdr));
}

// The colour of an RGB-side edit: the swatch, the master colour and every other group.
void PaletteEditModel::rgbPath(const Rgb& rgb)
{
    showSwatch(rgb);
    if (source_ != Source::RGBW) {
        write(R, formatInt(rgb.r));
        write(G, formatInt(rgb.g));
        write(B, formatInt(rgb.b));
        write(W, "0");
        setFlags(kRgbw, rgbwFlags(rgb.r, rgb.g, rgb.b, 0));
    }
    current_ = rgbToYPbPr(matrix_, float(rgb.r), float(rgb.g), float(rgb.b));
    refreshFromYPbPr();
    showHueGroups(rgb);
    if (source_ != Source::CMYK)
        showCmyk(rgb);
    if (source_ == Source::RGBW)
        at(W).range = whiteRange(boxInt(R), boxInt(G), boxInt(B));
    if (source_ == Source::CMYK)
        at(K).range = blackRange({boxInt(C), boxInt(M), boxInt(CmykY), 0});
}

// --- Typed changes ---

void PaletteEditModel::typeText(int id, const std::string& text)
{
    DialogControl& c = at(id);
    if (c.kind != Kind::Edit)
        return;
    if (c.text != text) {
        c.text = text;
        ++revision_;
    }
    if (source_ != Source::Idle)
        return;
    if (id == Yr || id == Yg || id == Yb) {
        typedWeights();
        return;
    }
    if (selected_ < 0)
        return;
    for (const ComponentBox& box : kComponentBoxes) {
        if (box.id != id)
            continue;
        source_ = box.source;
        const int v = box.fromInt ? box.fromInt(boxInt(id)) : box.fromDecimal(boxDecimal(id));
        (box.component == 0 ? current_.y : box.component == 1 ? current_.pb : current_.pr) = v;
        refreshFromYPbPr();
        source_ = Source::Idle;
        return;
    }
    switch (id) {
    case YhchY: case YhchH: case YhchCh:
        source_ = Source::YHCh;
        current_ = yhchToYPbPr(matrix_, boxInt(YhchY), boxInt(YhchH), boxInt(YhchCh));
        refreshFromYPbPr();
        break;
    case YiqY: case I: case Q:
        source_ = Source::YIQ;
        rgbPath(yiqToRgb(boxDecimal(YiqY), boxDecimal(I), boxDecimal(Q)));
        break;
    case R: case G: case B: case W: typedRgbw(); break;
    case C: case M: case CmykY: case K: typedCmyk(); break;
    case HsiH: case HsiS: case HsiI: typedHueSpace(HueSpace::HSI); break;
    case HslH: case HslS: case HslL: typedHueSpace(HueSpace::HSL); break;
    case HsvH: case HsvS: case HsvV: typedHueSpace(HueSpace::HSV); break;
    case HsyH: case HsyS: case HsyY: typedHueSpace(HueSpace::HSY); break;
    default: break;
    }
    source_ = Source::Idle;
}

void PaletteEditModel::typedRgbw()
{
    source_ = Source::RGBW;
    const int r = boxInt(R), g = boxInt(G), b = boxInt(B), w = boxInt(W);
    setFlags(kRgbw, rgbwFlags(r, g, b, w));
    rgbPath(rgbwTotals(r, g, b, w));
}

void PaletteEditModel::typedCmyk()
{
    source_ = Source::CMYK;
    const Cmyk v{boxInt(C), boxInt(M), boxInt(CmykY), boxInt(K)};
    setFlags(kCmyk, cmykTypedFlags(v));
    rgbPath(cmykToRgb(v));
}

void PaletteEditModel::typedHueSpace(HueSpace space)
{
    for (const HueGroup& g : kHueGroups) {
        if (g.space != space)
            continue;
        source_ = g.source;
        rgbPath(hueSpaceToRgb(matrix_, space, hueMode_, boxInt(g.boxes[0]), boxInt(g.boxes[1]), boxInt(g.boxes[2])));
    }
}

void PaletteEditModel::step(int id, int delta)
{
    const DialogControl& c = at(id);
    if (c.upDown == 0 || !c.enabled)
        return;
    const int64_t v = std::clamp<int64_t>(int64_t(readIntPrefix(c.text)) + delta, c.range.low, c.range.high);
    typeText(id, std::to_string(v));
}

// --- Combos and the list ---

void PaletteEditModel::choose(int id, int index)
{
    if (id == List) {
        if (index >= palette_.count)
            return;
        selectRow(index);
    } else if (id == HueModeCombo) {
        if (index == 0 || index == 1)
            chooseHueMode(index);
    } else if (id == Weights) {
        if (index >= 0 && index <= kLumaPresetCount)
            choosePreset(index);
    } else if (id == Bundled) {
        chooseBundled(index);
    }
}

void PaletteEditModel::chooseBundled(int index)
{
    DialogControl& list = at(Bundled);
    if (index < 0 || size_t(index) >= list.items.size())
        return;
    list.selection = index;
    ++revision_;
    offerPendingChanges();
    const std::string path = bundledPalettePath(list.items[size_t(index)]);
    if (path.empty()) {
        ui_.showMessage(std::strerror(ENOENT), "Error", MessageIcon::Error);
        return;
    }
    loadFile(path);
}

void PaletteEditModel::chooseHueMode(int index)
{
    at(HueModeCombo).selection = index;
    hueMode_ = index == 0 ? HueMode::Saturation : HueMode::Chroma;
    const char letter = index == 0 ? 'S' : 'C';
    for (const HueGroup& g : kHueGroups) {
        write(g.sLabel, std::string(1, letter));
        write(g.group, std::string("H") + letter + g.last);
        at(g.boxes[1]).label = std::string(1, letter);
    }
    ++revision_;
    if (source_ != Source::Idle || selected_ < 0)
        return;
    source_ = Source::HueMode;
    const int r = boxInt(R), g = boxInt(G), b = boxInt(B), w = boxInt(W);
    setFlags(kRgbw, rgbwFlags(r, g, b, w));
    showHueGroups(rgbwTotals(r, g, b, w));
    source_ = Source::Idle;
}

void PaletteEditModel::choosePreset(int index)
{
    at(Weights).selection = index;
    ++revision_;
    const bool custom = index == kLumaPresetCount;
    for (int id : kWeightBoxes)
        setEnabled(id, custom);
    if (custom)
        return;
    const LumaPreset& p = kLumaPresets[size_t(index)];
    const WeightBoxes w = weightBoxes(p.yr, p.yb);
    write(Yr, formatInt(w.yr));
    write(Yg, formatInt(w.yg));
    write(Yb, formatInt(w.yb));
    setFlags(kWeightBoxes, weightFlags(w));
    const bool idle = source_ == Source::Idle || source_ == Source::Initialising;
    const Source before = source_;
    if (idle)
        source_ = Source::LumaWeights;
    rebuildWeights(p.yr, p.yb);
    source_ = before;
}

void PaletteEditModel::typedWeights()
{
    const WeightBoxes w{boxInt(Yr), boxInt(Yg), boxInt(Yb)};
    const Flags3 flags = weightFlags(w);
    setFlags(kWeightBoxes, flags);
    if (anyFlag(flags))
        return;
    source_ = Source::LumaWeights;
    rebuildWeights(float(w.yr * double(0.001f)), float(w.yb * double(0.001f)));
    source_ = Source::Idle;
}

void PaletteEditModel::rebuildWeights(float yr, float yb)
{
    const ColorMatrix next = buildColorMatrix(yr, yb);
    if (matrixBuilt_ && (next.yr != matrix_.yr || next.yb != matrix_.yb)) {
        for (int i = palette_.count - 1; i >= 0; --i) {
            ChipColor& c = palette_.colours[i];
            store(c, reExpress(matrix_, next, c.y, c.u, c.v));
        }
    }
    matrix_ = next;
    matrixBuilt_ = true;
    fillList();
    if (selected_ < 0)
        return;
    at(List).selection = selected_;
    // The working colour keeps its RGB: it is worked out again as a typed RGBW change does.
    const Source before = source_;
    source_ = Source::RGBW;
    const int r = boxInt(R), g = boxInt(G), b = boxInt(B), w = boxInt(W);
    setFlags(kRgbw, rgbwFlags(r, g, b, w));
    rgbPath(rgbwTotals(r, g, b, w));
    source_ = before;
}

// --- Buttons ---

DialogEnd PaletteEditModel::press(int id)
{
    const DialogControl* c = find(id);
    if (!c || c->kind != Kind::Button || !c->enabled)
        return DialogEnd::Open;
    switch (id) {
    case Ok:
        offerPendingChanges();
        return DialogEnd::Ok;
    case Cancel:
        return DialogEnd::Cancelled;
    case Apply:
        if (source_ == Source::Idle && selected_ >= 0 && currentValid())
            applyCurrent();
        setEnabled(Apply, false);
        break;
    case Revert:
        if (source_ == Source::Idle && selected_ >= 0) {
            current_ = baseline_;
            refreshFromYPbPr();
        } else {
            setEnabled(Revert, false);
        }
        break;
    case Load: load(); break;
    case Save: save(); break;
    default: break;
    }
    return DialogEnd::Open;
}

void PaletteEditModel::load()
{
    offerPendingChanges();
    FileDialogRequest request;
    request.filter = kVplOpenFilter;
    request.defaultExtension = "vpl";
    // The measured palettes that come with the program are where the dialog opens.
    request.initialPath = bundledPaletteFolder();
    std::string path;
    if (!ui_.chooseFile(request, path))
        return;
    std::error_code missing;
    if (isPaletteName(path) && !std::filesystem::exists(path, missing) && !bundledPalettePath(path).empty())
        path = bundledPalettePath(path);   // a bundled palette by its name, as --palette takes it
    loadFile(path);
}

void PaletteEditModel::loadFile(const std::string& path)
{
    std::string bytes, error;
    // Only a regular file, never one larger than a palette can be: a device or a pipe would
    // read without end or wait for ever.
    if (const WholeRead read = readWholeFile(path, kVplMaxFileBytes, bytes, error); read != WholeRead::Read) {
        ui_.showMessage(error, read == WholeRead::Failed ? "File read error" : "Error", MessageIcon::Error);
        return;
    }
    const VplReadResult result = readVicePalette(bytes, matrix_, palette_);
    for (const VplProblem& p : result.problems)
        ui_.showMessage(p.message, "File data error", stopsReading(p) ? MessageIcon::Error : MessageIcon::None);
    fillList();
    // The selected colour shows what the file gave it.
    const int keep = selected_;
    selected_ = -1;
    if (keep >= 0) {
        const Source before = source_;
        source_ = Source::Idle;
        selectRow(keep);
        source_ = before;
    }
    if (loaded_)
        loaded_();
}

void PaletteEditModel::save()
{
    offerPendingChanges();
    FileDialogRequest request;
    request.save = true;
    request.filter = kVplSaveFilter;
    request.defaultExtension = "vpl";
    std::string path;
    if (!ui_.chooseFile(request, path))
        return;
    FileWriter writer;
    std::optional<FileError> error = writer.create(path);
    if (!error) {
        writer.putText(writeVicePalette(palette_, matrix_));
        error = writer.commit();
    }
    if (error)
        ui_.showMessage(error->text, "Save Error", MessageIcon::Error);
}
