#include "workspace/Controls.h"

#include <cstdlib>

namespace {
using K = ControlKind;
using A = ControlArea;
} // namespace

const std::vector<ControlSpec>& controlTable()
{
    static const std::vector<ControlSpec> table = {
        {ctl::File, K::Edit, "File", "File", A::Source, 0},
        {ctl::Browse, K::Button, "Browse...", "Browse...", A::Source, 0},
        {ctl::Import, K::Button, "Import", "Import", A::Source, 0},
        {ctl::CellX, K::DigitsEdit, "Cell X", "Cell X", A::Source, 0},
        {ctl::CellY, K::DigitsEdit, "Cell Y", "Cell Y", A::Source, 0},
        {ctl::OutPixel, K::Edit, "Out Pixel", "Out Pixel", A::Source, 0},
        {ctl::Advanced, K::Button, "Advanced...", "Advanced...", A::Source, 0},
        {ctl::Width, K::ReadOnlyEdit, "Width", "Width", A::Source, 0},
        {ctl::Height, K::ReadOnlyEdit, "Height", "Height", A::Source, 0},
        {ctl::YourPixel, K::Edit, "Your Pixel", "Your Pixel", A::Source, 0},
        {ctl::Scale, K::ReadOnlyEdit, "Scale", "Scale", A::Source, 0},
        {ctl::Exchange, K::Button, "Exchange", "Exchange", A::Source, 0},
        {ctl::FilterSource, K::DropList, "Filter", "Filter (source)", A::Source, 0},
        {ctl::SourcePicture, K::Picture, "", "Source view", A::Source, 0},
        {ctl::WorkCellX, K::ReadOnlyEdit, "Cell X", "Cell X (work)", A::Work, 0},
        {ctl::WorkCellY, K::ReadOnlyEdit, "Cell Y", "Cell Y (work)", A::Work, 0},
        {ctl::New, K::DefaultButton, "New", "New", A::Work, 0},
        {ctl::Copy, K::Button, "Copy", "Copy", A::Work, 0},
        {ctl::FilterWork, K::DropList, "Filter", "Filter (work)", A::Work, 0},
        {ctl::Big, K::Button, "Big", "Big", A::Work, 0},
        {ctl::WorkPicture, K::Picture, "", "Work view", A::Work, 0},
        {ctl::Dither, K::Button, "Dither", "Dither", A::Colour, 0},
        {ctl::Chip, K::DropList, "", "Chip", A::Colour, 0},
        {ctl::EditPalette, K::Button, "Edit...", "Edit...", A::Colour, 0},
        {ctl::StrengthY, K::DigitsEdit, "Y", "Y", A::Colour, ctl::SpinY},
        {ctl::SpinY, K::Spin, "", "Y spin", A::Colour, ctl::StrengthY},
        {ctl::StrengthU, K::DigitsEdit, "U", "U", A::Colour, ctl::SpinU},
        {ctl::SpinU, K::Spin, "", "U spin", A::Colour, ctl::StrengthU},
        {ctl::StrengthV, K::DigitsEdit, "V", "V", A::Colour, ctl::SpinV},
        {ctl::SpinV, K::Spin, "", "V spin", A::Colour, ctl::StrengthV},
        {ctl::Color, K::Button, "Color", "Color", A::Colour, 0},
        {ctl::PerCell, K::DigitsEdit, "/Cell", "/Cell", A::Colour, 0},
        {ctl::Background, K::DropList, "Background", "Background", A::Colour, 0},
        {ctl::BestColour, K::CheckBox, "Best", "Best", A::Colour, 0},
        {ctl::Dithering, K::DropList, "Dithering", "Dithering", A::Colour, 0},
        {ctl::LineMode, K::DropList, "Mode", "Mode", A::Colour, 0},
        {ctl::FliBug, K::DropList, "FLI bug", "FLI bug", A::Colour, 0},
        {ctl::SelectAllInList, K::Button, "Select All in List", "Select All in List", A::Clusters, 0},
        {ctl::ClearList, K::Button, "Clear", "Clear (list)", A::Clusters, 0},
        {ctl::ClusterList, K::ListView, "", "Cluster list", A::Clusters, 0},
        {ctl::ItemShows, K::DropList, "Item shows", "Item shows", A::Clusters, 0},
        {ctl::FindExtreme, K::Button, "Find Extreme", "Find Extreme", A::Clusters, 0},
        {ctl::FindCenter, K::Button, "Find Center", "Find Center", A::Clusters, 0},
        {ctl::PreCenter, K::Button, "(p)re-Center", "(p)re-Center", A::Clusters, 0},
        {ctl::MatchAll, K::Button, "Match All", "Match All", A::Clusters, 0},
        {ctl::Split, K::Button, "Split", "Split", A::Clusters, 0},
        {ctl::NewClusters, K::IntegerEdit, "New", "New (clusters)", A::Clusters, 0},
        {ctl::Max, K::IntegerEdit, "Max", "Max", A::Clusters, 0},
        {ctl::ViewFont, K::Button, "View Font", "View Font", A::Clusters, 0},
        {ctl::BuildImage, K::Button, "Build Image", "Build Image", A::Clusters, 0},
        {ctl::SaveFont, K::Button, "Save", "Save (font)", A::Clusters, 0},
        {ctl::ClearFont, K::Button, "Clear", "Clear (font)", A::Clusters, 0},
        {ctl::Old, K::Button, "Old", "Old", A::Clusters, 0},
        {ctl::OldCount, K::ReadOnlyEdit, "", "Old count", A::Clusters, 0},
        {ctl::Make, K::Button, "Make", "Make", A::Clusters, 0},
        {ctl::Fast, K::Button, "Fast", "Fast", A::Clusters, 0},
        {ctl::AndDither, K::CheckBox, "and Dither", "and Dither", A::Clusters, 0},
        {ctl::WaveletType, K::DropList, "Type", "Type", A::Wavelet, 0},
        {ctl::Apply, K::Button, "Apply", "Apply", A::Wavelet, 0},
        {ctl::QuickInfo, K::ReadOnlyEdit, "Quick Info", "Quick Info", A::Bottom, 0},
        {ctl::SelectArea, K::DropList, "Select Area", "Select Area", A::Bottom, 0},
        {ctl::SelectShow, K::DropList, "Select Show", "Select Show", A::Bottom, 0},
        {ctl::ErrorInfo, K::Button, "Error Info", "Error Info", A::Bottom, 0},
        {ctl::SaveAs, K::Button, "Save As...", "Save As...", A::Bottom, 0},
        {ctl::Open, K::Button, "Open...", "Open...", A::Source, 0},
        {ctl::Target, K::DropList, "Target", "Target", A::Source, 0},
        {ctl::Fixed, K::CheckBox, "Fixed", "Fixed", A::Clusters, 0},
    };
    return table;
}

bool isTypedEdit(ControlKind kind) { return kind == K::Edit || kind == K::DigitsEdit || kind == K::IntegerEdit; }

bool acceptsText(ControlKind kind, const std::string& text)
{
    // "New" holds -1 for no limit, so the cluster counts take a sign; "Max" refuses it itself.
    const size_t digitsFrom = kind == K::IntegerEdit && !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (kind == K::DigitsEdit || kind == K::IntegerEdit)
        return text.find_first_not_of("0123456789", digitsFrom) == std::string::npos;
    return true;
}

const char* acceptedPattern(ControlKind kind)
{
    switch (kind) {
    case K::DigitsEdit: return "[0-9]*";
    case K::IntegerEdit: return "[-+]?[0-9]*";
    default: return nullptr;
    }
}

const ControlSpec* findControl(int id)
{
    for (const ControlSpec& c : controlTable())
        if (c.id == id)
            return &c;
    return nullptr;
}

const ControlSpec* findControlByName(const std::string& name)
{
    for (const ControlSpec& c : controlTable())
        if (name == c.name)
            return &c;
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 9)
        return findControl(std::atoi(name.c_str()));
    return nullptr;
}

const std::vector<std::string>& displayTypeNames()
{
    static const std::vector<std::string> names = {
        "TED", "VDC", "VIC-I", "VIC-II", "YUV12", "(all)", "Luma", "Chroma", "Saturation",
        "Sat*Luma", "Hue", "Sat*Hue", "Chro*Hue", "C*H-Luma", "Axis Red", "Axis Lime", "Axis U",
        "Axis V", "Axis I", "Axis Q", "Red", "R-W", "R+W", "Green", "G-W", "G+W", "Blue", "B-W",
        "B+W", "Cyan", "C-K", "C+K", "Magenta", "M-K", "M+K", "Yellow", "Y-K", "Y+K", "Black (K)",
        "White", "Intensity", "Lightness", "PAL"};
    return names;
}

const std::vector<std::string>& waveletTypeNames()
{
    static const std::vector<std::string> names = {"X Low", "Y Low", "XY Low", "X High", "Y High",
                                                   "XY High", "X High+Low", "Y High+Low", "X Make", "Y Make"};
    return names;
}

const std::vector<std::string>& itemShowsNames()
{
    static const std::vector<std::string> names = {"None", "All cells", "Nearest", "Farthest"};
    return names;
}

const std::vector<std::string>& selectAreaNames()
{
    static const std::vector<std::string> names = {"Cell", "Column", "Row", "Novette", "All", "Cluster"};
    return names;
}

const std::vector<std::string>& selectShowNames()
{
    static const std::vector<std::string> names = {"Outline", "Isolate", "Remove"};
    return names;
}

const std::vector<std::string>& ditheringNames()
{
    static const std::vector<std::string> names = {"diffusion", "ordered", "none"};
    return names;
}

const std::vector<std::string>& lineModeNames()
{
    static const std::vector<std::string> names = {"Standard", "FLI", "AFLI"};
    return names;
}

const std::vector<std::string>& fliBugNames()
{
    static const std::vector<std::string> names = {"blank", "use", "blank-both"};
    return names;
}

const std::vector<std::string>& backgroundNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"none", "auto"};
        for (int c = 0; c < 16; ++c)
            list.push_back(std::to_string(c));
        return list;
    }();
    return names;
}
