#include "output/Layouts.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

#include "cluster/AnalysisData.h"
#include "chips/LineColours.h"
#include "output/FliFile.h"
#include "output/VdcWriter.h"
#include "output/Vic2Writer.h"

namespace {

using enum SaveType;

// The sections of each Commodore layout.
namespace sections {
using enum vic2::Section;
constexpr vic2::Section doodle[] = {Matrix, MatrixTail, Bitmap, BitmapPad};
constexpr vic2::Section koala[] = {Bitmap, Matrix, ColourRam, Background};
constexpr vic2::Section graphic3[] = {ColourRam, ColourRamTail, Matrix, MatrixTail, Bitmap};
constexpr vic2::Section graphic24[] = {Matrix, MatrixTail, Font, ColourRam, ColourRamTail};
constexpr vic2::Section vic2Bitmap[] = {Bitmap};
constexpr vic2::Section vic2Font[] = {Font};
constexpr vic2::Section vic2Matrix[] = {Matrix};
constexpr vic2::Section vic2ColourRam[] = {ColourRam};
constexpr vic2::Section vic2Characters[] = {Font, Matrix, MatrixTail, ColourRam, SharedColours};
} // namespace sections

// The layouts of line-by-line colours, after the public descriptions of FLI Designer, FLI Graph
// and the AFLI editor's files (see FliFile.h).
namespace fliSections {
using enum fli::Section;
constexpr fli::Section designer[] = {ColourRam, Screens, Bitmap};
constexpr fli::Section graph[] = {LineBackgrounds, ColourRam, Screens, Bitmap};
constexpr fli::Section afli[] = {Screens, Bitmap};
} // namespace fliSections

namespace vdcSections {
using enum vdc::Section;
constexpr vdc::Section graphic6[] = {Header, Bitmap, ColourByte};
constexpr vdc::Section graphic79[] = {Matrix, MatrixTail, Attributes, AttributesTail, Fonts};
constexpr vdc::Section graphic8[] = {Header, Bitmap, BitmapPad, Attributes};
constexpr vdc::Section dynamic[] = {Header, Bitmap, Attributes};
constexpr vdc::Section bitmap[] = {Header, Bitmap};
constexpr vdc::Section fonts[] = {Fonts};
constexpr vdc::Section matrix[] = {Matrix};
constexpr vdc::Section attributes[] = {Header, Attributes};
} // namespace vdcSections

// The VIC-II screen is 40 x 25 cells, the VDC one 80 x 25.
constexpr int kVic2Columns = 40, kVdcColumns = 80, kScreenRows = 25;

// A VDC pixel is half as wide as a hires VIC-II one: 640 of them span the same screen.
constexpr LayoutDefaults kMulticolourDefaults{int(VideoChip::VIC2), 4, 8, kVic2Columns, kScreenRows, "2.000", 4, true};
constexpr LayoutDefaults kHiresDefaults{int(VideoChip::VIC2), 0, 0, kVic2Columns, kScreenRows, nullptr, 2, false};
constexpr LayoutDefaults kVdcDefaults{int(VideoChip::VDC), 0, 0, kVdcColumns, kScreenRows, "0.500", 2, false};
// One colour byte for the whole screen.
constexpr LayoutDefaults kVdcPairDefaults{int(VideoChip::VDC), 0, 0, kVdcColumns, kScreenRows, "0.500", 2, false,
                                          -1, 0, true};

// A grid of one cell per character row over the whole screen: 4 x 1 cells of four colours in
// FLI, 8 x 1 of two in AFLI.
constexpr LayoutDefaults kFliDefaults{int(VideoChip::VIC2), 4, 1, kVic2Columns, kScreenRows * 8, "2.000", 4, true,
                                      -1, int(LineMode::Fli)};
// The FLI Designer file keeps no background: the display shows black there.
constexpr LayoutDefaults kFliBlackDefaults{int(VideoChip::VIC2), 4, 1, kVic2Columns, kScreenRows * 8, "2.000", 4,
                                           false, 0, int(LineMode::Fli)};
constexpr LayoutDefaults kAfliDefaults{int(VideoChip::VIC2), 8, 1, kVic2Columns, kScreenRows * 8, nullptr, 2, false,
                                       -1, int(LineMode::Afli)};

Requirement anyCells(const LayoutDescriptor&, const LayoutInput&) { return Requirement::Met; }

// What the layout numbers of the character set, and whether its screen has a background
// register: hires cells keep their two colours each, with none shared.
Requirement glyphsAndBackground(const LayoutDescriptor& l, const LayoutInput& in)
{
    if (l.maxGlyphs > 0 && in.hasFont && in.glyphs > l.maxGlyphs)
        return Requirement::Glyphs;
    if (in.background && l.cellMode == CellMode::Hires)
        return Requirement::NoBackground;
    return Requirement::Met;
}

bool fitsScreen(const LayoutInput& in, int columns)
{
    return in.columns >= 1 && in.columns <= columns && in.rows >= 1 && in.rows <= kScreenRows;
}

// Cells 8 high whose width the colours per cell decide (multicolour 4, hires 8), the layout's
// own width, colours when it shows them, the 40 x 25 screen, and a font when it is built on one.
Requirement vic2Cells(const LayoutDescriptor& l, const LayoutInput& in)
{
    if (in.chip != VideoChip::VIC2)
        return Requirement::Chip;
    const int perCell = in.coloursPerCell;
    const bool fits = in.cellH == 8 && perCell != 0 && in.cellW == (perCell <= 2 ? 8 : 4) &&
                      (l.cellMode != CellMode::Hires || in.cellW == 8) &&
                      (l.cellMode != CellMode::Multicolour || in.cellW == 4) && (!l.needsColours || in.coloured);
    if (!fits)
        return Requirement::Cells;
    if (!fitsScreen(in, kVic2Columns))
        return Requirement::ScreenSize;
    if (!in.hasFont && (l.needsFont || (l.fontWhenHires && in.cellW == 8)))
        return Requirement::Font;
    return glyphsAndBackground(l, in);
}

// Cells of one character row each, as wide as the mode's, with their colours, over the whole
// screen; AFLI keeps no shared background.
Requirement lineCells(const LayoutDescriptor& l, const LayoutInput& in)
{
    if (in.chip != VideoChip::VIC2)
        return Requirement::Chip;
    const bool multicolour = l.cellMode == CellMode::Multicolour;
    const bool fits = in.cellH == 1 && in.cellW == (multicolour ? 4 : 8) && in.coloured &&
                      (multicolour ? in.coloursPerCell >= 3 && in.coloursPerCell <= 4 : in.coloursPerCell == 2);
    if (!fits)
        return Requirement::Cells;
    if (in.columns != kVic2Columns || in.rows != kScreenRows * 8)
        return Requirement::ScreenSize;
    if (in.hasFont && !in.fontDropped)
        return Requirement::NoFont;
    if (in.background && !multicolour)
        return Requirement::NoBackground;
    return Requirement::Met;
}

// One bitmap byte a cell row and at most 16 rows; the graphic screens take 8 x 8 cells on the
// 80 x 25 screen; a font for the layouts of characters, at most two colours a cell for the others.
Requirement vdcCells(const LayoutDescriptor& l, const LayoutInput& in)
{
    if (in.chip != VideoChip::VDC)
        return Requirement::Chip;
    if (l.usesScreen && (in.cellW != 8 || in.cellH != 8))
        return Requirement::Cell8x8;
    if (in.cellW > 8 || in.cellH > 16)
        return Requirement::CellAtMost8x16;
    if (l.usesScreen && !fitsScreen(in, kVdcColumns))
        return Requirement::ScreenSize;
    if (in.pixelW > kVdcMaxWidth || in.pixelH > kVdcMaxHeight)
        return Requirement::PictureSize;
    if (l.needsFont && !in.hasFont)
        return Requirement::Font;
    if (!l.needsFont && ((l.refusesFont && in.hasFont) || in.fontDropped))
        return Requirement::NoFont;
    // "/Cell" decides whether the save offers VDC at all, also for the layouts of characters.
    if (in.coloursPerCell > 2 || (!l.needsFont && in.coloursPerCell < 1))
        return Requirement::TwoColours;
    return glyphsAndBackground(l, in);
}

constexpr LayoutDescriptor kColourBmp{.type = ColourBmp, .family = LayoutFamily::Colour24, .formatName = "bmp",
                                      .description = "24-bit colour BMP", .extension = "bmp",
                                      .otherExtension = nullptr, .filterName = "Windows Bitmap", .check = anyCells};
constexpr LayoutDescriptor kGreyBmp{.type = GreyBmp, .family = LayoutFamily::Grey8, .formatName = "bmp8",
                                    .description = "8-bit grey BMP", .extension = "bmp", .otherExtension = nullptr,
                                    .filterName = "Windows Bitmap", .check = anyCells};
constexpr LayoutDescriptor kPpm{.type = Ppm, .family = LayoutFamily::Colour24, .formatName = "ppm",
                                .description = "24-bit colour PPM", .extension = "ppm", .otherExtension = nullptr,
                                .filterName = "Linux Bitmap", .check = anyCells};
constexpr LayoutDescriptor kPgm{.type = Pgm, .family = LayoutFamily::Grey8, .formatName = "pgm",
                                .description = "8-bit grey PGM", .extension = "pgm", .otherExtension = nullptr,
                                .filterName = "Linux Bitmap", .check = anyCells};

constexpr LayoutDescriptor kKoala{
    .type = Koala, .family = LayoutFamily::Vic2, .formatName = "koala", .description = "VIC-II Koala image",
    .extension = "koa", .otherExtension = "kla", .filterName = "Koala", .radioPosition = 1, .radioControl = 1148,
    .radioCaption = "Koala Image\r\n($2000 multi-color bitmap, $3f40 matrix, $4328 Color RAM)",
    .dialogAddress = 0x2000, .conventionalAddress = 0x6000, .cellMode = CellMode::Multicolour,
    .needsColours = true, .showsPicture = true, .measured = true, .screenColours = ScreenColours::Always,
    .vic2Sections = sections::koala, .defaults = kMulticolourDefaults, .viewer = ViewerKind::MulticolourBitmap,
    .write = writeVic2, .check = vic2Cells};
constexpr LayoutDescriptor kDoodle{
    .type = Doodle, .family = LayoutFamily::Vic2, .formatName = "doodle", .description = "VIC-II Doodle image",
    .extension = "dd", .otherExtension = "ddl", .filterName = "Doodle", .radioPosition = 0, .radioControl = 1147,
    .radioCaption = "Doodle Image\r\n ($1c00 matrix, $2000 high-res bitmap)", .dialogAddress = 0x1C00,
    .conventionalAddress = 0x5C00, .cellMode = CellMode::Hires, .needsColours = true, .showsPicture = true,
    .measured = true, .vic2Sections = sections::doodle, .defaults = kHiresDefaults, .viewer = ViewerKind::HiresBitmap,
    .write = writeVic2, .check = vic2Cells};
constexpr LayoutDescriptor kGraphic3{
    .type = Graphic3, .family = LayoutFamily::Vic2, .formatName = "graphic3", .description = "C128 Graphic 3 image",
    .extension = "", .otherExtension = nullptr, .filterName = "Graphic 3", .radioPosition = 2,
    .radioControl = 1149,
    .radioCaption = "Graphic 3 Image (C128)\r\n($1800 Color RAM, $1c00 matrix, $2000 multi-color bitmap)",
    .dialogAddress = 0x1800, .cellMode = CellMode::Multicolour, .needsColours = true, .showsPicture = true,
    .measured = true, .screenColours = ScreenColours::Always, .vic2Sections = sections::graphic3,
    .defaults = kMulticolourDefaults, .needsC128 = true, .write = writeVic2, .check = vic2Cells};
constexpr LayoutDescriptor kGraphic24{
    .type = Graphic24, .family = LayoutFamily::Vic2, .formatName = "graphic24",
    .description = "C128 Graphic 2/4 image", .extension = "", .otherExtension = nullptr, .filterName = "Graphic 2/4",
    .radioPosition = 3, .radioControl = 1154,
    .radioCaption = "Graphic 2/4 Image (C128)\r\n($1c00 matrix, $2000 font, $2800 Color RAM)",
    .dialogAddress = 0x1C00, .keepsFont = true, .needsFont = true, .glyphsFromFont = true, .maxGlyphs = vic2::kMaxGlyphs,
    .matrixOfClusters = true, .showsPicture = true, .screenColours = ScreenColours::WhenHires,
    .vic2Sections = sections::graphic24, .defaults = kHiresDefaults, .needsC128 = true, .write = writeVic2,
    .check = vic2Cells};
// The C64's character screen, written also as a program.
constexpr LayoutDescriptor kVic2Characters{
    .type = Vic2Characters, .family = LayoutFamily::Vic2, .formatName = "vic-chars",
    .description = "VIC-II characters: font, matrix, colour RAM", .extension = "", .otherExtension = nullptr,
    .filterName = "VIC-II characters", .radioPosition = 11, .radioControl = 1170,
    .radioCaption = "VIC-II Characters\r\n($2000 font, $2800 matrix, $2c00 Color RAM)", .dialogAddress = 0x2000, .keepsFont = true, .needsFont = true,
    .glyphsFromFont = true, .matrixOfClusters = true, .showsPicture = true, .screenColours = ScreenColours::Always,
    .vic2Sections = sections::vic2Characters, .defaults = kHiresDefaults, .viewer = ViewerKind::HiresCharacters,
    .write = writeVic2, .check = vic2Cells};
constexpr LayoutDescriptor kVic2Bitmap{
    .type = Vic2Bitmap, .family = LayoutFamily::Vic2, .formatName = "vic-bitmap", .description = "VIC-II bitmap only",
    .extension = "", .otherExtension = nullptr, .filterName = "VIC-II bitmap", .radioPosition = 4,
    .radioControl = 1150, .radioCaption = "Bitmap only", .dialogAddress = 0x2000, .needsColours = true,
    .vic2Sections = sections::vic2Bitmap, .defaults = kHiresDefaults, .write = writeVic2, .check = vic2Cells};
constexpr LayoutDescriptor kVic2Matrix{
    .type = Vic2Matrix, .family = LayoutFamily::Vic2, .formatName = "vic-matrix", .description = "VIC-II matrix only",
    .extension = "", .otherExtension = nullptr, .filterName = "VIC-II matrix", .radioPosition = 5,
    .radioControl = 1151, .radioCaption = "Matrix only", .dialogAddress = 0x1C00, .keepsFont = true,
    .maxGlyphs = vic2::kMaxGlyphs, .matrixOfClusters = true, .vic2Sections = sections::vic2Matrix, .defaults = kHiresDefaults, .write = writeVic2, .check = vic2Cells};
constexpr LayoutDescriptor kVic2ColourRam{
    .type = Vic2ColourRam, .family = LayoutFamily::Vic2, .formatName = "vic-colour-ram",
    .description = "VIC-II colour RAM only", .extension = "", .otherExtension = nullptr,
    .filterName = "VIC-II colour RAM", .radioPosition = 6, .radioControl = 1152, .radioCaption = "Color RAM only",
    .dialogAddress = 0xD800, .keepsFont = true, .fontWhenHires = true, .vic2Sections = sections::vic2ColourRam,
    .defaults = kHiresDefaults, .write = writeVic2, .check = vic2Cells};
constexpr LayoutDescriptor kVic2Font{
    .type = Vic2Font, .family = LayoutFamily::Vic2, .formatName = "vic-font", .description = "VIC-II font only",
    .extension = "", .otherExtension = nullptr, .filterName = "VIC-II font", .radioPosition = 7,
    .radioControl = 1153, .radioCaption = "Font only", .dialogAddress = 0x2000, .keepsFont = true,
    .needsFont = true, .glyphsFromFont = true, .maxGlyphs = vic2::kMaxGlyphs, .vic2Sections = sections::vic2Font, .defaults = kHiresDefaults,
    .write = writeVic2, .check = vic2Cells};

constexpr LayoutDescriptor kGraphic6{
    .type = Graphic6, .family = LayoutFamily::Vdc, .formatName = "vdc-graphic6", .description = "VDC Graphic 6 image",
    .extension = "", .otherExtension = nullptr, .filterName = "Graphic 6", .hasHeader = true, .radioPosition = 0,
    .radioControl = 1157, .radioCaption = "Graphic 6 Image (BASIC 7.80)\r\n($4000 monochrome bitmap)",
    .dialogAddress = 0x4000, .refusesFont = true, .usesScreen = true, .showsPicture = true,
    .screenColours = ScreenColours::Always, .vdcSections = vdcSections::graphic6, .defaults = kVdcPairDefaults,
    .write = writeVdc, .check = vdcCells};
constexpr LayoutDescriptor kGraphic79{
    .type = Graphic79, .family = LayoutFamily::Vdc, .formatName = "vdc-graphic79",
    .description = "VDC Graphic 7/9 image", .extension = "", .otherExtension = nullptr, .filterName = "Graphic 7/9",
    .radioPosition = 1, .radioControl = 1158,
    .radioCaption = "Graphic 7/9 Image (BASIC 7.80)\r\n($1000 matrix, $1800 attributes, $2000 fonts)",
    .dialogAddress = 0x1000, .keepsFont = true, .needsFont = true, .usesScreen = true, .showsPicture = true,
    .screenColours = ScreenColours::Always, .vdcSections = vdcSections::graphic79, .defaults = kVdcDefaults,
    .write = writeVdc, .check = vdcCells};
constexpr LayoutDescriptor kGraphic8{
    .type = Graphic8, .family = LayoutFamily::Vdc, .formatName = "vdc-graphic8", .description = "VDC Graphic 8 image",
    .extension = "", .otherExtension = nullptr, .filterName = "Graphic 8", .hasHeader = true, .radioPosition = 2,
    .radioControl = 1159, .radioCaption = "Graphic 8 Image (BASIC 7.80)\r\n($4000 bitmap, $8000 attributes)",
    .dialogAddress = 0x4000, .refusesFont = true, .usesScreen = true, .showsPicture = true, .measured = true,
    .vdcSections = vdcSections::graphic8, .defaults = kVdcDefaults, .write = writeVdc, .check = vdcCells};
constexpr LayoutDescriptor kVdcDynamic{
    .type = VdcDynamic, .family = LayoutFamily::Vdc, .formatName = "vdc-dynamic",
    .description = "VDC dynamic bitmap and attributes", .extension = "", .otherExtension = nullptr,
    .filterName = "VDC dynamic", .hasHeader = true, .radioPosition = 3, .radioControl = 1160,
    .radioCaption = "Dynamic\r\n($0000 bitmap, followed immediately by attributes)", .dialogAddress = 0x0000,
    .refusesFont = true, .showsPicture = true, .measured = true, .vdcSections = vdcSections::dynamic,
    .defaults = kVdcDefaults, .write = writeVdc, .check = vdcCells};
constexpr LayoutDescriptor kVdcBitmap{
    .type = VdcBitmap, .family = LayoutFamily::Vdc, .formatName = "vdc-bitmap", .description = "VDC bitmap only",
    .extension = "", .otherExtension = nullptr, .filterName = "VDC bitmap", .hasHeader = true, .radioPosition = 4,
    .radioControl = 1162, .radioCaption = "Bitmap only", .dialogAddress = 0x4000, .refusesFont = true,
    .vdcSections = vdcSections::bitmap, .defaults = kVdcDefaults, .write = writeVdc, .check = vdcCells};
constexpr LayoutDescriptor kVdcAttributes{
    .type = VdcAttributes, .family = LayoutFamily::Vdc, .formatName = "vdc-attributes",
    .description = "VDC attributes only", .extension = "", .otherExtension = nullptr, .filterName = "VDC attributes",
    .hasHeader = true, .radioPosition = 5, .radioControl = 1161, .radioCaption = "Attributes only",
    .dialogAddress = 0x8000, .vdcSections = vdcSections::attributes, .defaults = kVdcDefaults, .write = writeVdc, .check = vdcCells};
constexpr LayoutDescriptor kVdcMatrix{
    .type = VdcMatrix, .family = LayoutFamily::Vdc, .formatName = "vdc-matrix", .description = "VDC matrix only",
    .extension = "", .otherExtension = nullptr, .filterName = "VDC matrix", .radioPosition = 6, .radioControl = 1163,
    .radioCaption = "Matrix only", .dialogAddress = 0x1000, .keepsFont = true, .needsFont = true,
    .vdcSections = vdcSections::matrix, .defaults = kVdcDefaults, .write = writeVdc, .check = vdcCells};
constexpr LayoutDescriptor kVdcFonts{
    .type = VdcFonts, .family = LayoutFamily::Vdc, .formatName = "vdc-fonts", .description = "VDC fonts only",
    .extension = "", .otherExtension = nullptr, .filterName = "VDC fonts", .radioPosition = 7, .radioControl = 1164,
    .radioCaption = "Fonts only", .dialogAddress = 0x2000, .keepsFont = true, .needsFont = true,
    .vdcSections = vdcSections::fonts, .defaults = kVdcDefaults, .write = writeVdc, .check = vdcCells};

constexpr LayoutDescriptor kFliDesigner{
    .type = FliDesigner, .family = LayoutFamily::Vic2, .formatName = "fli",
    .description = "FLI Designer image", .extension = "fli",
    .otherExtension = nullptr, .filterName = "FLI Designer", .radioPosition = 8, .radioControl = 1166,
    .radioCaption = "FLI Image\r\n($3c00 Color RAM, $4000 eight matrices, $6000 multi-color bitmap)",
    .dialogAddress = 0x3C00, .conventionalAddress = 0x3C00, .cellMode = CellMode::Multicolour,
    .needsColours = true, .showsPicture = true, .measured = true, .screenColours = ScreenColours::Always,
    .fliSections = fliSections::designer, .defaults = kFliBlackDefaults, .viewer = ViewerKind::Fli,
    .write = writeFli, .check = lineCells};
constexpr LayoutDescriptor kFliGraph{
    .type = FliGraph, .family = LayoutFamily::Vic2, .formatName = "fli-graph",
    .description = "FLI Graph image", .extension = "bml",
    .otherExtension = nullptr, .filterName = "FLI Graph", .radioPosition = 9, .radioControl = 1168,
    .radioCaption = "FLI Graph Image\r\n($3b00 line backgrounds, $3c00 Color RAM, $4000 eight matrices, $6000 bitmap)",
    .dialogAddress = 0x3B00, .conventionalAddress = 0x3B00,
    .cellMode = CellMode::Multicolour, .needsColours = true, .showsPicture = true, .measured = true,
    .screenColours = ScreenColours::Always, .fliSections = fliSections::graph, .defaults = kFliDefaults,
    .write = writeFli, .check = lineCells};
constexpr LayoutDescriptor kAfli{
    .type = Afli, .family = LayoutFamily::Vic2, .formatName = "afli",
    .description = "AFLI image", .extension = "afl",
    .otherExtension = nullptr, .filterName = "AFLI", .radioPosition = 10, .radioControl = 1167,
    .radioCaption = "AFLI Image\r\n($4000 eight matrices, $6000 high-res bitmap)", .dialogAddress = 0x4000,
    .conventionalAddress = 0x4000, .cellMode = CellMode::Hires, .needsColours = true, .showsPicture = true,
    .measured = true, .screenColours = ScreenColours::Always, .fliSections = fliSections::afli, .defaults = kAfliDefaults,
    .viewer = ViewerKind::Afli, .write = writeFli, .check = lineCells};

// The registration of every layout.
constexpr const LayoutDescriptor* kLayouts[] = {
    &kColourBmp, &kGreyBmp,    &kPpm,       &kPgm,        &kKoala,       &kDoodle,         &kGraphic3,
    &kGraphic24, &kVic2Bitmap, &kVic2Matrix, &kVic2ColourRam, &kVic2Font, &kVic2Characters, &kGraphic6,     &kGraphic79,
    &kGraphic8,  &kVdcDynamic, &kVdcBitmap, &kVdcAttributes, &kVdcMatrix, &kVdcFonts,
    &kFliDesigner, &kFliGraph, &kAfli,
};

// The raster families name their files by extension in the save dialog; the others do not.
bool rasterFamily(LayoutFamily family) { return family == LayoutFamily::Colour24 || family == LayoutFamily::Grey8; }

} // namespace

bool sameIgnoringCase(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return !a[i] && i == b.size();
}

std::span<const LayoutDescriptor* const> layouts() { return kLayouts; }

const LayoutDescriptor* findLayout(SaveType type)
{
    for (const LayoutDescriptor* l : kLayouts)
        if (l->type == type)
            return l;
    return nullptr;
}

const LayoutDescriptor& layoutOf(SaveType type) { return *findLayout(type); }

const LayoutDefaults& defaultsFor(const LayoutDescriptor& layout, bool multicolourAsked)
{
    if (layout.family == LayoutFamily::Vic2 && layout.cellMode == CellMode::Any && multicolourAsked)
        return kMulticolourDefaults;
    return layout.defaults;
}

std::ostream& operator<<(std::ostream& out, SaveType type)
{
    const LayoutDescriptor* layout = findLayout(type);
    return layout ? out << layout->formatName : out << "save type " << int(type);
}

bool hasExtension(const LayoutDescriptor& layout, const std::string& extension)
{
    if (extension.empty())
        return false;
    return sameIgnoringCase(layout.extension, extension) ||
           (layout.otherExtension && sameIgnoringCase(layout.otherExtension, extension));
}

const LayoutDescriptor* layoutByFormatName(const std::string& name)
{
    for (const LayoutDescriptor* l : kLayouts)
        if (sameIgnoringCase(l->formatName, name))
            return l;
    return nullptr;
}

const LayoutDescriptor* layoutByExtension(const std::string& extension)
{
    for (const LayoutDescriptor* l : kLayouts)
        if (hasExtension(*l, extension))
            return l;
    return nullptr;
}

const LayoutDescriptor* layoutByExtension(LayoutFamily family, const std::string& extension)
{
    for (const LayoutDescriptor* l : kLayouts)
        if (l->family == family && hasExtension(*l, extension))
            return l;
    return nullptr;
}

std::string saveDialogFilter(LayoutFamily family)
{
    std::string filter;
    for (const LayoutDescriptor* l : kLayouts)
        if (l->family == family && rasterFamily(family))
            filter += (filter.empty() ? "" : ";;") + std::string(l->filterName) + " (*." + l->extension + ")";
    if (!filter.empty())
        return filter;
    // The C64 layouts are offered as runnable programs too.
    return family == LayoutFamily::Vic2 ? "All files (*);;Runnable program (*.prg)" : "All files (*)";
}

std::string saveDialogFilter(const LayoutDescriptor& layout)
{
    const std::string family = saveDialogFilter(layout.family);
    if (rasterFamily(layout.family) || !*layout.extension)
        return family;
    std::string own = std::string(layout.filterName) + " (*." + layout.extension;
    if (layout.otherExtension)
        own += std::string(" *.") + layout.otherExtension;
    return own + ");;" + family;
}

ProposedExtension proposedExtension(LayoutFamily family, const std::string& lastExtension)
{
    ProposedExtension first;
    int index = 0;
    for (const LayoutDescriptor* l : kLayouts) {
        if (l->family != family || !rasterFamily(family))
            continue;
        if (sameIgnoringCase(l->extension, lastExtension))
            return {l->extension, index};
        if (index == 0)
            first.extension = l->extension;
        ++index;
    }
    return first;
}

void takeGrid(LayoutInput& input, const CAnalysisData& analysis)
{
    input.cellW = analysis.cellW;
    input.cellH = analysis.cellH;
    input.columns = analysis.cols();
    input.rows = analysis.rows();
}

bool familyOffered(LayoutFamily family, const LayoutInput& in, int pixelW, int pixelH)
{
    const int perCell = in.coloursPerCell;
    const bool coloured = in.coloured || in.hasFont;
    switch (family) {
    case LayoutFamily::Colour24:
    case LayoutFamily::Grey8: return true;
    case LayoutFamily::Vic2: {
        // A cell for each character row over the whole screen: the layouts of line-by-line colours.
        const bool lines = in.cellH == 1 && in.columns == kVic2Columns && in.rows == kScreenRows * 8;
        return in.chip == VideoChip::VIC2 && coloured && (in.cellH == 8 || lines) && perCell <= 4 &&
               in.columns <= kVic2Columns && (lines || in.rows <= kScreenRows) && in.cellW == (perCell <= 2 ? 8 : 4);
    }
    case LayoutFamily::Vdc:
        return in.chip == VideoChip::VDC && coloured && perCell <= 2 && in.cellW <= 8 && in.cellH <= 16 &&
               pixelW <= kVdcMaxWidth && pixelH <= kVdcMaxHeight;
    }
    return false;
}

std::string requirementText(const LayoutDescriptor& layout, Requirement requirement)
{
    const std::string needs = "--format " + std::string(layout.formatName) + " needs ";
    const bool vic2 = layout.family == LayoutFamily::Vic2;
    switch (requirement) {
    case Requirement::Met: return "";
    case Requirement::Chip: return needs + (vic2 ? "--chip VIC-II" : "--chip VDC");
    case Requirement::Cells:
        if (!layout.fliSections.empty())
            return needs + (layout.cellMode == CellMode::Hires ? "--cell 8x1 with --colours 2"
                                                               : "--cell 4x1 with --colours 3 or 4");
        return needs + (layout.cellMode == CellMode::Hires         ? "--cell 8x8 with --colours 2"
                        : layout.cellMode == CellMode::Multicolour ? "--cell 4x8 with --colours 3 or 4"
                                                                   : "--cell 8x8 with --colours 2, or --cell 4x8 with --colours 3 or 4");
    case Requirement::Cell8x8: return needs + "--cell 8x8";
    case Requirement::CellAtMost8x16: return needs + "--cell of at most 8x16";
    case Requirement::ScreenSize: {
        const std::string size = std::to_string(layout.defaults.columns) + "x" + std::to_string(layout.defaults.rows);
        if (!layout.fliSections.empty())
            return needs + "--size " + size + " (the whole screen)";
        return needs + "--size of at most " + size + " cells";
    }
    case Requirement::Font: return needs + "--clusters N (a font)";
    case Requirement::NoFont: return needs + "no --clusters (a font)";
    case Requirement::TwoColours: return needs + (layout.needsFont ? "--colours of at most 2" : "--colours 2");
    case Requirement::Glyphs:
        return needs + "--clusters of at most " + std::to_string(layout.maxGlyphs) + " (its font holds " +
               std::to_string(layout.maxGlyphs) + " characters)";
    case Requirement::NoBackground: return needs + "no --background (it keeps no shared background colour)";
    case Requirement::PictureSize:
        return needs + "a work image of at most " + std::to_string(kVdcMaxWidth) + "x" + std::to_string(kVdcMaxHeight) +
               " pixels (--size times --cell)";
    }
    return "";
}

std::string familyNeeds(LayoutFamily family, const LayoutInput& in, int pixelW, int pixelH)
{
    if (familyOffered(family, in, pixelW, pixelH))
        return "";
    const bool vic2 = family == LayoutFamily::Vic2;
    const std::string needs = std::string(vic2 ? "VIC-II" : "VDC") + " needs ";
    if (in.chip != (vic2 ? VideoChip::VIC2 : VideoChip::VDC))
        return needs + (vic2 ? "--chip VIC-II" : "--chip VDC");
    if (!in.coloured && !in.hasFont)
        return needs + "--colours N (Color) or --clusters N (a font)";
    if (vic2 && (in.columns > kVic2Columns || in.rows > kScreenRows))
        return needs + "--size of at most 40x25 cells";
    if (vic2)
        return needs + "--cell 8x8 with --colours 2, or --cell 4x8 with --colours 3 or 4";
    if (in.coloursPerCell > 2)
        return needs + "--colours of at most 2";
    if (in.cellW > 8 || in.cellH > 16)
        return needs + "--cell of at most 8x16";
    return needs + "a work image of at most " + std::to_string(kVdcMaxWidth) + "x" + std::to_string(kVdcMaxHeight) +
           " pixels (--size times --cell)";
}

const char* refusalText(WriteRefusal refusal)
{
    switch (refusal) {
    case WriteRefusal::None: return "";
    case WriteRefusal::OtherFamily: return "Sorry, save type not supported.";
    case WriteRefusal::CellShape: return "The layout cannot hold cells of this size.";
    case WriteRefusal::ScreenShape: return "The layout's screen cannot show this grid.";
    case WriteRefusal::NoColourTable: return "The chip's palette has no colour table.";
    case WriteRefusal::ImageShort: return "The work image does not cover its cells.";
    case WriteRefusal::FontShort: return "The font does not cover the cells.";
    }
    return "";
}
