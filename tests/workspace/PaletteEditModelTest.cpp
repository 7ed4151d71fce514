// The palette editor's rules, driven as the person drives the dialog: the list, the refresh
// of every colour space, the pending-changes offer, the luma weights, Apply, Revert, the VICE
// files, and what OK and Cancel leave in the chip.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "palette/VicePalette.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/PaletteEditModel.h"
#include "workspace/Workspace.h"

namespace {

using namespace paledit;
using namespace std::string_literals;

const ColorMatrix kItu601 = buildColorMatrix(kItu601Yr, kItu601Yb);

// A chip palette of its own, loaded with a chip's colours as first loaded.
struct Chip {
    ChipPalettes palettes;
    VideoChip chip;
    explicit Chip(VideoChip c = VideoChip::VIC2) : chip(c) { palettes.load(c); }
    ChipPalette& palette() { return palettes[chip]; }
    ChipColor& colour(int i) { return palette().colours[i]; }
};

struct Editor {
    Chip chip;
    FakeUi ui;
    PaletteEditModel model;
    explicit Editor(VideoChip c = VideoChip::VIC2) : chip(c), model(chip.palette(), chipName(c), ui) {}
    const std::string& text(int id) const { return model.text(id); }
    bool flagged(int id) const { return model.find(id)->highlighted; }
    bool enabled(int id) const { return model.find(id)->enabled; }
    // Selects colour i and makes it Y, Pb, Pr by typing into the YPbPr boxes.
    void show(int i, int y, int pb, int pr)
    {
        model.choose(List, i);
        model.typeText(Y, std::to_string(y));
        model.typeText(Pb, std::to_string(pb));
        model.typeText(Pr, std::to_string(pr));
    }
};

TEST(PaletteEdit, CaptionNamesTheChipAndItsColourCount)
{
    EXPECT_EQ(Editor(VideoChip::VIC2).model.caption(), "Edit VIC-II Palette (16 colors)");
    EXPECT_EQ(Editor(VideoChip::TED).model.caption(), "Edit TED Palette (128 colors)");
    EXPECT_EQ(Editor(VideoChip::VIC1).model.caption(), "Edit VIC-I Palette (16 colors)");
}

TEST(PaletteEdit, OpensWithTheListAndNothingSelected)
{
    Editor e;
    const DialogControl& list = *e.model.find(List);
    ASSERT_EQ(list.rows.size(), 16u);
    EXPECT_EQ(list.items, (std::vector<std::string>{"Chip#", "Luma", "Hue", "Chroma", "Pb", "Pr", "R", "G", "B"}));
    EXPECT_EQ(list.rows[0], (std::vector<std::string>{"0", "0", "n/a", "0", "0", "0", "0", "0", "0"}));
    // VIC-II 2: Y 80, U -20, V 47.
    const Rgb rgb = yPbPrToRgb(kItu601, 80, -20, 47);
    EXPECT_EQ(list.rows[2], (std::vector<std::string>{"2", "80", formatInt(yPbPrToYhch(kItu601, {80, -20, 47}).h), "102",
                                                      "-20", "47", formatInt(rgb.r), formatInt(rgb.g), formatInt(rgb.b)}));
    EXPECT_EQ(e.model.selected(), -1);
    EXPECT_FALSE(e.model.find(Swatch)->visible);
    EXPECT_FALSE(e.enabled(Apply));
    EXPECT_FALSE(e.enabled(Revert));
    EXPECT_EQ(e.text(Yr), "299");
    EXPECT_EQ(e.text(Yg), "587");
    EXPECT_EQ(e.text(Yb), "114");
    EXPECT_FALSE(e.enabled(Yr));
    EXPECT_EQ(e.model.find(Weights)->selection, 0);
    EXPECT_EQ(e.text(HsvGroup), "HSV");
    EXPECT_EQ(e.text(HsvSLabel), "S");
}

TEST(PaletteEdit, ASelectedColourShowsInEveryGroup)
{
    Editor e;
    e.show(5, 124, -42, 54);
    EXPECT_EQ(e.text(R) + ' ' + e.text(G) + ' ' + e.text(B) + ' ' + e.text(W), "199 99 49 0");
    EXPECT_EQ(e.text(YhchY) + ' ' + e.text(YhchH) + ' ' + e.text(YhchCh), "124 18 137");
    EXPECT_EQ(e.text(YcbcrY) + ' ' + e.text(Cb) + ' ' + e.text(Cr), "122 91 176");
    EXPECT_EQ(e.text(YuvY) + ' ' + e.text(U) + ' ' + e.text(V), "0.4863 -0.1442 0.2615");
    EXPECT_EQ(e.text(HsvH) + ' ' + e.text(HsvS) + ' ' + e.text(HsvV), "20 192 199");
    EXPECT_EQ(e.text(HslH) + ' ' + e.text(HslS) + ' ' + e.text(HslL), "20 154 124");
    EXPECT_EQ(e.text(HsiH) + ' ' + e.text(HsiS) + ' ' + e.text(HsiI), "20 147 116");
    EXPECT_EQ(e.text(HsyH) + ' ' + e.text(HsyS) + ' ' + e.text(HsyY), "20 154 124");
    EXPECT_EQ(e.text(Grayness), "62");
    EXPECT_EQ(e.text(C) + ' ' + e.text(M) + ' ' + e.text(CmykY) + ' ' + e.text(K), "0 100 150 56");
    EXPECT_EQ(e.model.find(Swatch)->text, "199,99,49");
    EXPECT_TRUE(e.model.find(Swatch)->visible);
}

TEST(PaletteEdit, TypingRgbKeepsTheTypedBoxesAndSetsTheMasterColour)
{
    Editor e;
    e.model.choose(List, 5);
    e.model.typeText(R, "200");
    e.model.typeText(G, "100");
    e.model.typeText(B, "50");
    EXPECT_EQ(e.model.current(), (YPbPr{124, -42, 54}));
    EXPECT_EQ(e.text(R) + ' ' + e.text(G) + ' ' + e.text(B), "200 100 50");
    EXPECT_EQ(e.text(Y) + ' ' + e.text(Pb) + ' ' + e.text(Pr), "124 -42 54");
    EXPECT_EQ(e.text(HsvH), "20");
}

// One box of each group typed: its own group keeps the typed text and its other boxes, every
// group that follows the master colour shows it.
struct TypedCase {
    int box;
    const char* text;
    bool rgbSide;
};

const std::vector<std::vector<int>> kGroups = {
    {Y, Pb, Pr}, {YhchY, YhchH, YhchCh}, {YcbcrY, Cb, Cr}, {YuvY, U, V}, {YdbdrY, Db, Dr}, {YiqY, I, Q},
    {R, G, B, W}, {C, M, CmykY, K}, {HsiH, HsiS, HsiI}, {HslH, HslS, HslL}, {HsvH, HsvS, HsvV}, {HsyH, HsyS, HsyY},
};

const std::vector<int>& groupOf(int box)
{
    for (const auto& g : kGroups)
        for (int id : g)
            if (id == box)
                return g;
    return kGroups[0];
}

class TypedGroup : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedGroup, RewritesEveryOtherGroupAndNotItsOwn)
{
    Editor e;
    e.show(5, 124, -42, 54);
    const TypedCase& c = GetParam();
    const std::vector<int>& own = groupOf(c.box);
    std::vector<std::string> ownBefore;
    for (int id : own)
        ownBefore.push_back(e.text(id));
    e.model.typeText(c.box, c.text);
    const YPbPr now = e.model.current();
    EXPECT_NE(now, (YPbPr{124, -42, 54})) << "the typed text changes the colour";
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(e.text(own[i]), own[i] == c.box ? std::string(c.text) : ownBefore[i]) << own[i];

    // What the groups that follow Y, Pb, Pr show of the colour now.
    const Yhch yhch = yPbPrToYhch(kItu601, now);
    const Ycbcr ycbcr = yPbPrToYcbcr(now);
    const Decimal3 yuv = yPbPrToYuv(now), ydbdr = yPbPrToYdbdr(now), yiq = yPbPrToYiq(kItu601, now);
    std::vector<std::pair<int, std::string>> shown = {
        {Y, formatInt(now.y)}, {Pb, formatInt(now.pb)}, {Pr, formatInt(now.pr)},
        {YhchY, formatInt(yhch.y)}, {YhchH, formatInt(yhch.h)}, {YhchCh, formatInt(yhch.ch)},
        {YcbcrY, formatInt(ycbcr.y)}, {Cb, formatInt(ycbcr.cb)}, {Cr, formatInt(ycbcr.cr)},
        {YuvY, formatDecimal(yuv.a)}, {U, formatDecimal(yuv.b)}, {V, formatDecimal(yuv.c)},
        {YdbdrY, formatDecimal(ydbdr.a)}, {Db, formatDecimal(ydbdr.b)}, {Dr, formatDecimal(ydbdr.c)},
        {YiqY, formatDecimal(yiq.a)}, {I, formatDecimal(yiq.b)}, {Q, formatDecimal(yiq.c)},
    };
    if (!c.rgbSide) {
        const Rgb rgb = yPbPrToRgb(kItu601, now.y, now.pb, now.pr);
        const Cmyk k = rgbToCmyk(rgb);
        const HueValues hsv = rgbToHueSpace(HueSpace::HSV, HueMode::Saturation, rgb, now.y);
        shown.insert(shown.end(), {{R, formatInt(rgb.r)}, {G, formatInt(rgb.g)}, {B, formatInt(rgb.b)}, {W, "0"},
                                   {C, formatInt(k.c)}, {M, formatInt(k.m)}, {CmykY, formatInt(k.y)}, {K, formatInt(k.k)},
                                   {HsvH, formatInt(hsv.h)}, {HsvS, formatInt(hsv.s)}, {HsvV, formatInt(hsv.third)}});
    }
    for (const auto& [id, text] : shown) {
        if (std::find(own.begin(), own.end(), id) == own.end()) {
            EXPECT_EQ(e.text(id), text) << "box " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PaletteEdit, TypedGroup,
                         testing::Values(TypedCase{Y, "0100", false}, TypedCase{YhchH, "0200", false},
                                         TypedCase{Cb, "0150", false}, TypedCase{U, "0.1000", false},
                                         TypedCase{Dr, "0.3000", false}, TypedCase{I, "0.0500", true},
                                         TypedCase{R, "0150", true}, TypedCase{K, "010", true},
                                         TypedCase{HsiS, "0100", true}, TypedCase{HslL, "0100", true},
                                         TypedCase{HsvV, "0150", true}, TypedCase{HsyH, "0200", true}));

TEST(PaletteEdit, ChangingTheSelectionOffersToKeepTheChange)
{
    for (Answer answer : {Answer::No, Answer::Yes}) {
        Editor e;
        const ChipColor one = e.chip.colour(1);
        e.model.choose(List, 1);
        e.model.typeText(Y, "200");
        e.ui.answers.push_back(answer);
        e.model.choose(List, 3);
        ASSERT_EQ(e.ui.questions.size(), 1u);
        EXPECT_EQ(e.ui.questions[0].text, "Save changes to color# 1 ?");
        EXPECT_EQ(e.ui.questions[0].caption, "Palette Edit");
        EXPECT_EQ(e.ui.questions[0].buttons, Buttons::YesNo);
        EXPECT_EQ(int(e.chip.colour(1).y), answer == Answer::Yes ? 200 : int(one.y));
        EXPECT_EQ(e.model.find(List)->rows[1][1], answer == Answer::Yes ? "200" : std::to_string(one.y));
        EXPECT_EQ(e.model.selected(), 3);
        EXPECT_EQ(e.model.current().y, e.chip.colour(3).y);
        EXPECT_EQ(e.text(Y), std::to_string(e.chip.colour(3).y));
    }
}

TEST(PaletteEdit, NoOfferForAnUnchangedOrInvalidColour)
{
    Editor e;
    e.model.choose(List, 1);
    e.model.choose(List, 2);
    e.model.typeText(Y, "300");
    e.model.choose(List, 3);
    EXPECT_TRUE(e.ui.questions.empty());
    EXPECT_EQ(int(e.chip.colour(2).y), 80);
}

TEST(PaletteEdit, AnInvalidValueIsHighlightedAndDisablesOkAndApply)
{
    Editor e;
    e.model.choose(List, 1);
    e.model.typeText(Y, "300");
    EXPECT_TRUE(e.flagged(Y));
    EXPECT_FALSE(e.enabled(Ok));
    EXPECT_FALSE(e.enabled(Apply));
    EXPECT_TRUE(e.enabled(Revert));
    e.model.typeText(Y, "200");
    EXPECT_FALSE(e.flagged(Y));
    EXPECT_TRUE(e.enabled(Ok));
    EXPECT_TRUE(e.enabled(Apply));
}

// An integer beyond 32 bits counts as above its range; it never wraps to a small value.
TEST(PaletteEdit, AnIntegerBeyondThirtyTwoBitsIsOverItsRange)
{
    Editor e;
    e.model.choose(List, 1);
    for (const char* text : {"4294967296", "4294967551", "99999999999999"}) {
        e.model.typeText(Y, text);
        EXPECT_TRUE(e.flagged(Y)) << text;
        EXPECT_EQ(e.model.current().y, INT_MAX) << text;
        EXPECT_FALSE(e.enabled(Ok));
    }
    e.model.typeText(R, "4294967296");
    EXPECT_TRUE(e.flagged(R));
    EXPECT_TRUE(e.flagged(Y));
    EXPECT_FALSE(e.enabled(Ok));
}

// Values at and past the 32-bit limits, typed into any box, show in CMYK as the colour's own
// black and inks would, stopped at the limits: K = 255 - max(R, G, B), each ink max - its own.
TEST(PaletteEdit, CmykOfValuesPastThirtyTwoBitsStopsAtTheLimits)
{
    struct Case {
        int box;
        const char* text;
    };
    const Case cases[] = {
        {R, "-2147483648"}, {R, "-2147483393"}, {R, "-99999999999"}, {G, "2147483647"}, {B, "-2147483647"},
        {I, "1e308"},       {I, "-1e308"},      {Q, "1e308"},        {YiqY, "-1e308"}, {HsvV, "-2147483648"},
        {HsvS, "1e308"},    {HslL, "2147483647"}, {HsiI, "-99999999999"},
    };
    const auto saturated = [](long long v) { return std::clamp<long long>(v, INT_MIN, INT_MAX); };
    for (const Case& c : cases) {
        Editor e;
        e.model.choose(List, 5);
        e.model.typeText(c.box, c.text);
        ASSERT_EQ(e.text(W), "0") << c.text;
        const long long r = saturated(std::stoll(e.text(R))), g = saturated(std::stoll(e.text(G))),
                        b = saturated(std::stoll(e.text(B)));
        const long long top = std::max({r, g, b});
        EXPECT_EQ(e.text(C), std::to_string(saturated(top - r))) << c.box << " " << c.text;
        EXPECT_EQ(e.text(M), std::to_string(saturated(top - g))) << c.box << " " << c.text;
        EXPECT_EQ(e.text(CmykY), std::to_string(saturated(top - b))) << c.box << " " << c.text;
        EXPECT_EQ(e.text(K), std::to_string(saturated(255 - top))) << c.box << " " << c.text;
    }
}

// "inf", "nan" and hexadecimal floats read as 0 in every decimal box.
TEST(PaletteEdit, NotANumberReadsAsZero)
{
    for (const char* text : {"nan", "inf", "-inf", "0x1p-2", "infinity"}) {
        Editor e;
        e.model.choose(List, 1);
        e.model.typeText(YuvY, text);
        EXPECT_EQ(e.model.current().y, 0) << text;
        e.model.typeText(U, text);
        EXPECT_EQ(e.model.current().pb, 0) << text;
        e.model.typeText(Dr, text);
        EXPECT_EQ(e.model.current().pr, 0) << text;
        EXPECT_FALSE(e.flagged(YuvY)) << text;
        EXPECT_TRUE(e.enabled(Ok));
    }
    Editor e;
    e.model.choose(List, 1);
    e.model.typeText(YiqY, "nan");
    e.model.typeText(I, "nan");
    e.model.typeText(Q, "nan");
    EXPECT_EQ(e.model.current(), (YPbPr{0, 0, 0}));
}

TEST(PaletteEdit, DeselectingHidesTheSwatchAndEmptiesGrayness)
{
    Editor e;
    e.model.choose(List, 7);
    const std::string y = e.text(Y);
    e.model.choose(List, -1);
    EXPECT_EQ(e.model.selected(), -1);
    EXPECT_FALSE(e.model.find(Swatch)->visible);
    EXPECT_EQ(e.text(Grayness), "");
    EXPECT_EQ(e.text(Y), y);
    // Without a colour, typing converts nothing.
    e.model.typeText(Y, "10");
    EXPECT_EQ(e.text(YhchY), y);
}

TEST(PaletteEdit, AnotherPresetReExpressesThePaletteAndKeepsTheSelection)
{
    Editor e;
    e.model.choose(List, 2);
    std::vector<Rgb> before;
    for (int i = 0; i < 16; ++i)
        before.push_back(yPbPrToRgb(kItu601, e.chip.colour(i).y, e.chip.colour(i).u, e.chip.colour(i).v));
    e.model.choose(Weights, 1);
    EXPECT_EQ(e.text(Yr) + ' ' + e.text(Yg) + ' ' + e.text(Yb), "213 715 72");
    EXPECT_FALSE(e.enabled(Yr));
    const ColorMatrix itu709 = buildColorMatrix(0.2126f, 0.0722f);
    int moved = 0;
    for (int i = 0; i < 16; ++i) {
        const ChipColor& c = e.chip.colour(i);
        const Rgb now = yPbPrToRgb(itu709, c.y, c.u, c.v);
        EXPECT_LE(std::abs(now.r - before[size_t(i)].r), 2) << i;
        EXPECT_LE(std::abs(now.g - before[size_t(i)].g), 2) << i;
        EXPECT_LE(std::abs(now.b - before[size_t(i)].b), 2) << i;
        moved += c.u != 0 || c.v != 0;
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(e.model.selected(), 2);
    EXPECT_EQ(e.model.find(List)->selection, 2);
    EXPECT_TRUE(e.enabled(Revert));
    EXPECT_TRUE(e.enabled(Apply));
    EXPECT_EQ(e.model.find(List)->rows[2][1], std::to_string(e.chip.colour(2).y));
}

// Under "ITU 709" two light VIC-I colours reach a Y above 255: stored at 255, never wrapped.
TEST(PaletteEdit, AReExpressedColourBeyondEightBitsIsClamped)
{
    Editor e(VideoChip::VIC1);
    e.model.choose(Weights, 1);
    int count = 0;
    for (int i : {11, 15}) {
        const ChipColor& first = ChipPalettes::factoryColours(VideoChip::VIC1, count)[i];
        const YPbPr raw = reExpress(kItu601, buildColorMatrix(0.2126f, 0.0722f), first.y, first.u, first.v);
        EXPECT_GT(raw.y, 255) << i;
        EXPECT_EQ(int(e.chip.colour(i).y), 255) << i;
    }
}

TEST(PaletteEdit, CustomWeightsAreCheckedBeforeTheyRebuild)
{
    Editor e;
    e.model.choose(Weights, 3);
    EXPECT_TRUE(e.enabled(Yr));
    const ChipColor two = e.chip.colour(2);
    e.model.typeText(Yb, "113");
    e.model.typeText(Yr, "299");
    e.model.typeText(Yg, "587");
    EXPECT_TRUE(e.flagged(Yg));
    EXPECT_FALSE(e.flagged(Yr));
    EXPECT_EQ(e.model.matrix().yb, kItu601.yb);
    EXPECT_EQ(std::memcmp(&e.chip.colour(2), &two, sizeof two), 0);
    e.model.typeText(Yb, "114");
    EXPECT_FALSE(e.flagged(Yg));
    EXPECT_FLOAT_EQ(e.model.matrix().yb, 0.114f);
    e.model.typeText(Yr, "300");
    e.model.typeText(Yg, "500");
    EXPECT_TRUE(e.flagged(Yg));
    e.model.typeText(Yb, "200");
    EXPECT_FALSE(e.flagged(Yg));
    EXPECT_FLOAT_EQ(e.model.matrix().yr, 0.3f);
    EXPECT_FLOAT_EQ(e.model.matrix().yb, 0.2f);
    EXPECT_FLOAT_EQ(e.model.matrix().yg, 0.5f);
    EXPECT_NE(std::memcmp(&e.chip.colour(2), &two, sizeof two), 0);
}

TEST(PaletteEdit, ChromaModeChangesTheSBoxesAndCaptionsOnly)
{
    Editor e;
    e.model.choose(List, 5);
    e.model.typeText(R, "200");
    e.model.typeText(G, "100");
    e.model.typeText(B, "50");
    const YPbPr before = e.model.current();
    e.model.choose(HueModeCombo, 1);
    for (int s : {HsiS, HslS, HsvS, HsyS})
        EXPECT_EQ(e.text(s), "150") << s;
    EXPECT_EQ(e.text(HsiGroup) + e.text(HslGroup) + e.text(HsvGroup) + e.text(HsyGroup), "HCIHCLHCVHCY");
    EXPECT_EQ(e.text(HsvSLabel), "C");
    EXPECT_EQ(e.model.current(), before);
    EXPECT_EQ(e.text(R), "200");
    e.model.choose(HueModeCombo, 0);
    EXPECT_EQ(e.text(HsvGroup), "HSV");
}

TEST(PaletteEdit, ApplyStoresTheColourAndRevertRestoresIt)
{
    Editor e;
    e.model.choose(List, 4);
    e.model.typeText(Y, "90");
    EXPECT_TRUE(e.enabled(Apply));
    e.model.press(Apply);
    EXPECT_EQ(int(e.chip.colour(4).y), 90);
    EXPECT_EQ(e.model.find(List)->rows[4][1], "90");
    EXPECT_FALSE(e.enabled(Apply));
    e.model.typeText(Y, "70");
    e.model.press(Revert);
    EXPECT_EQ(e.model.current().y, 90);
    EXPECT_EQ(e.text(Y), "90");
    EXPECT_FALSE(e.enabled(Revert));
}

TEST(PaletteEdit, OkOffersThePendingChangeAndCancelDoesNot)
{
    Editor e;
    e.model.choose(List, 4);
    e.model.typeText(Y, "90");
    EXPECT_EQ(e.model.press(Cancel), DialogEnd::Cancelled);
    EXPECT_TRUE(e.ui.questions.empty());
    e.ui.answers.push_back(Answer::Yes);
    EXPECT_EQ(e.model.press(Ok), DialogEnd::Ok);
    ASSERT_EQ(e.ui.questions.size(), 1u);
    EXPECT_EQ(int(e.chip.colour(4).y), 90);
}

TEST(PaletteEdit, UpDownStepsWithinItsRange)
{
    Editor e;
    e.model.choose(List, 1);   // white
    e.model.step(Y, 1);
    EXPECT_EQ(e.text(Y), "255");
    e.model.step(Y, -1);
    EXPECT_EQ(e.text(Y), "254");
    EXPECT_EQ(e.model.current().y, 254);
}

TEST(PaletteEdit, SaveWritesTheVicePaletteAndLoadReadsIt)
{
    testsupport::TempDir dir;
    Editor e;
    e.model.choose(List, 5);
    e.model.typeText(Y, "124");
    e.model.typeText(Pb, "-42");
    e.model.typeText(Pr, "54");
    e.ui.answers.push_back(Answer::Yes);   // the pending change is applied first
    e.ui.fileAnswers.push_back(dir.file("out.vpl"));
    e.model.press(Save);
    ASSERT_EQ(e.ui.fileRequests.size(), 1u);
    EXPECT_TRUE(e.ui.fileRequests[0].save);
    EXPECT_EQ(e.ui.fileRequests[0].defaultExtension, "vpl");
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("out.vpl"));
    const std::string written(bytes.begin(), bytes.end());
    EXPECT_EQ(written, writeVicePalette(e.chip.palette(), kItu601));
    EXPECT_NE(written.find("# color 5\r\nc7 63 31 7\r\n\r\n"), std::string::npos);

    Editor other;
    other.model.choose(List, 5);
    testsupport::writeFile(dir.file("in.vpl"), std::string("ff 00 00\n00 00 ff\n"));
    other.ui.fileAnswers.push_back(dir.file("in.vpl"));
    other.model.press(Load);
    EXPECT_EQ(other.ui.fileRequests.at(0).save, false);
    EXPECT_EQ(int(other.chip.colour(0).y), 76);
    EXPECT_EQ(int(other.chip.colour(0).u), -43);
    EXPECT_EQ(int(other.chip.colour(0).v), 127);
    EXPECT_EQ(int(other.chip.colour(1).y), 29);
    EXPECT_EQ(other.model.find(List)->rows[0][1], "76");
    EXPECT_EQ(other.model.selected(), 5);
    EXPECT_TRUE(other.ui.messages.empty());
}

TEST(PaletteEdit, LoadTellsTheFileFaults)
{
    testsupport::TempDir dir;
    Editor e;
    testsupport::writeFile(dir.file("bad.vpl"), std::string("100 00 00\nff ff\n"));
    e.ui.fileAnswers.push_back(dir.file("bad.vpl"));
    e.ui.fileAnswers.push_back(dir.file("missing.vpl"));
    e.ui.fileAnswers.push_back(dir.path());
    e.model.press(Load);
    ASSERT_EQ(e.ui.messages.size(), 2u);
    EXPECT_EQ(e.ui.messages[0].text, "Invalid color quantity: 256");
    EXPECT_EQ(e.ui.messages[0].caption, "File data error");
    EXPECT_EQ(e.ui.messages[1].text, "Error reading line: ");
    e.model.press(Load);
    ASSERT_EQ(e.ui.messages.size(), 3u);
    EXPECT_EQ(e.ui.messages[2].caption, "Error");
    EXPECT_EQ(e.ui.messages[2].text, std::strerror(ENOENT));
    e.model.press(Load);
    ASSERT_EQ(e.ui.messages.size(), 4u);
    EXPECT_EQ(e.ui.messages[3].caption, "Error");
    EXPECT_EQ(e.ui.messages[3].text, std::strerror(EISDIR));
    // A cancelled file dialog reads nothing.
    e.model.press(Load);
    EXPECT_EQ(e.ui.messages.size(), 4u);
}

// Load reads a regular file of at most a palette's limit: a device that reads without end and a
// pipe that waits for a writer are refused at once, as a file too large to be a palette is.
TEST(PaletteEdit, LoadReadsOnlyARegularFileWithinTheLimit)
{
    testsupport::TempDir dir;
    const std::string fifo = dir.file("fifo.vpl");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = dir.file("large.vpl");
    testsupport::writeFile(large, std::string());
    ASSERT_EQ(truncate(large.c_str(), kVplMaxFileBytes + 1), 0);
    const std::string atLimit = dir.file("limit.vpl");
    std::string text = "ff 00 00\n";
    text.resize(size_t(kVplMaxFileBytes), '\n');
    testsupport::writeFile(atLimit, text);
    struct Case {
        std::string path;
        std::string message;   // empty: read
    };
    const Case cases[] = {{"/dev/zero", "Not a regular file"},
                          {fifo, "Not a regular file"},
                          {large, "File too large to read (more than 16 MiB)"},
                          {atLimit, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Editor e;
        e.ui.fileAnswers.push_back(c.path);
        e.model.press(Load);
        if (c.message.empty()) {
            EXPECT_TRUE(e.ui.messages.empty());
            EXPECT_EQ(int(e.chip.colour(0).y), 76);
            continue;
        }
        ASSERT_EQ(e.ui.messages.size(), 1u);
        EXPECT_EQ(e.ui.messages[0].caption, "Error");
        EXPECT_EQ(e.ui.messages[0].text, c.message);
    }
}

// Load passes over a byte order mark, stops at a NUL byte naming its line, and tells only the
// first few bad lines, the rest in one more box.
TEST(PaletteEdit, LoadTellsAFewFaultsAndStopsAtANul)
{
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::string file;
        size_t boxes;
        const char* last;   // the last box's text; null when there is none
        MessageIcon lastIcon;
        int coloursRead;    // colours 0.. that became pure red
    };
    std::string manyBad = "ff 00 00\r\n";
    for (int i = 0; i < 100000; ++i)
        manyBad += "no colour\r\n";
    const Case cases[] = {
        {"a byte order mark", "\xEF\xBB\xBF# red\r\nff 00 00\r\nff 00 00\r\n", 0, nullptr, MessageIcon::None, 2},
        {"a NUL byte", "ff 00 00\r\n\r\n\0ff 00 00\r\n"s, 1, "Line 3 holds a NUL byte: the file is no text",
         MessageIcon::Error, 1},
        {"a hundred thousand bad lines", manyBad, size_t(kVplProblemsTold) + 1,
         "... and 99995 more lines with errors", MessageIcon::None, 1},
    };
    const YPbPr red = rgbToYPbPr(kItu601, 255, 0, 0);
    for (const Case& c : cases) {
        Editor e;
        testsupport::writeFile(dir.file("in.vpl"), c.file);
        e.ui.fileAnswers.push_back(dir.file("in.vpl"));
        e.model.press(Load);
        ASSERT_EQ(e.ui.messages.size(), c.boxes) << c.what;
        if (c.last) {
            EXPECT_EQ(e.ui.messages.back().text, c.last) << c.what;
            EXPECT_EQ(e.ui.messages.back().icon, c.lastIcon) << c.what;
        }
        for (int i = 0; i < c.coloursRead; ++i)
            EXPECT_EQ(e.model.find(List)->rows[size_t(i)][1], formatInt(red.y)) << c.what << " colour " << i;
        EXPECT_NE(e.model.find(List)->rows[size_t(c.coloursRead)][1], formatInt(red.y)) << c.what;
    }
}

// The command: OK rebuilds the chip's tables; Cancel puts back the colours and tables the chip
// had when the editor opened, Apply and weights included.
class EditCommand : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};
    void SetUp() override
    {
        ws.initialise({});
        ws.chooseItem(ctl::Chip, int(VideoChip::VIC2));
    }
    ChipPalette& chip() { return ws.document().editCurrentChip(); }
    std::vector<uint8_t> table() { return {chip().table, chip().table + kNearestTableSize}; }
    std::vector<uint8_t> colours() const
    {
        const ChipPalette& p = ws.document().currentChip();
        const auto* b = reinterpret_cast<const uint8_t*>(p.colours);
        return {b, b + p.count * sizeof(ChipColor)};
    }
};

TEST_F(EditCommand, CancelAfterApplyRestoresThePaletteAndItsTables)
{
    const std::vector<uint8_t> colourBefore = colours(), tableBefore = table();
    ui.paletteActions.push_back([](PaletteEditModel& m) {
        m.choose(List, 0);
        m.typeText(Y, "255");
        m.press(Apply);
        m.choose(Weights, 1);
        return m.press(Cancel) == DialogEnd::Ok;
    });
    EXPECT_EQ(ws.press(ctl::EditPalette).status, CommandStatus::Cancelled);
    EXPECT_EQ(ui.paletteEdits, 1);
    EXPECT_EQ(colours(), colourBefore);
    EXPECT_EQ(table(), tableBefore);
}

TEST_F(EditCommand, OkRebuildsTheNearestTableAndEmptiesTheSubsetCache)
{
    ChipPalette templ = chip();
    templ.subsetCount = 1;
    ASSERT_GT(ws.document().editCurrentCache().add(nullptr, templ, 1234, 0), 0);
    const std::vector<uint8_t> tableBefore = table();
    ui.paletteActions.push_back([](PaletteEditModel& m) {
        m.choose(List, 0);
        m.typeText(Y, "255");   // black becomes a second white
        return m.press(Ok) == DialogEnd::Ok;
    });
    ui.answers.push_back(Answer::Yes);
    EXPECT_EQ(ws.press(ctl::EditPalette).status, CommandStatus::Done);
    EXPECT_EQ(int(chip().colours[0].y), 255);
    EXPECT_NE(table(), tableBefore);
    ChipPalettes fresh;
    fresh.load(VideoChip::VIC2);
    fresh[VideoChip::VIC2].colours[0].y = 255;
    buildNearestTable(fresh[VideoChip::VIC2], nullptr);
    EXPECT_EQ(table(), std::vector<uint8_t>(fresh[VideoChip::VIC2].table, fresh[VideoChip::VIC2].table + kNearestTableSize));
    EXPECT_EQ(ws.document().currentCache().recordCount, 0);
}

// A palette loaded shows in the views while the editor is still open, through the chip's new
// tables ("VIC-II" filter); Cancel shows the colours put back.
TEST_F(EditCommand, ALoadedPaletteShowsInTheViewsAtOnce)
{
    CYuvImage source;
    ASSERT_TRUE(testsupport::fillNoise(source, 64, 32, 5, -60, 60));
    ASSERT_EQ(ws.document().takeSourcePicture(source, 8, 8), DocumentError::None);
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ws.chooseItem(ctl::FilterWork, int(VideoChip::VIC2));
    const Raster before = ui.lastWorkView;
    ASSERT_FALSE(before.empty());
    ui.fileAnswers.push_back(testsupport::sourcePath("resources/palettes/pepto.vpl"));
    Raster whileOpen;
    size_t shownWhileOpen = 0;
    ui.paletteActions.push_back([&](PaletteEditModel& m) {
        const size_t shown = ui.viewsShown.size();
        m.press(Load);
        shownWhileOpen = ui.viewsShown.size() - shown;
        whileOpen = ui.lastWorkView;
        return m.press(Cancel) == DialogEnd::Ok;
    });
    EXPECT_EQ(ws.press(ctl::EditPalette).status, CommandStatus::Cancelled);
    EXPECT_EQ(shownWhileOpen, 2u);   // the source view and the work view
    EXPECT_NE(whileOpen.data(), before.data());
    EXPECT_EQ(ui.lastWorkView.data(), before.data());
}

}  // namespace
