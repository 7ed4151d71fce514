#pragma once
// The controls of the main window: ids, kinds, labels and initial contents. The ids are the
// keys between the workspace and its front ends.

#include <string>
#include <vector>

namespace ctl {
enum Id : int {
    File = 1000, Browse = 3, Import = 4,
    CellX = 1003, CellY = 1004, OutPixel = 1005, Advanced = 1002,
    Width = 1007, Height = 1008, YourPixel = 1029, Scale = 1009, Exchange = 1023,
    FilterSource = 1018, SourcePicture = 1006,
    WorkCellX = 1032, WorkCellY = 1040, New = 1058, Copy = 1012, FilterWork = 1019, Big = 1013,
    WorkPicture = 1010,
    Dither = 1045, Chip = 1046, EditPalette = 1065,
    StrengthY = 1049, SpinY = 1048, StrengthU = 1050, SpinU = 1051, StrengthV = 1052, SpinV = 1053,
    Color = 1061, PerCell = 1062, Background = 1066, BestColour = 1067, Dithering = 1068,
    SelectAllInList = 1033, ClearList = 1044, ClusterList = 1031, ItemShows = 1035,
    FindExtreme = 1028, FindCenter = 1027, PreCenter = 1036, MatchAll = 1034, Split = 1037,
    NewClusters = 1060, Max = 1041,
    ViewFont = 1038, BuildImage = 1039, SaveFont = 1055, ClearFont = 1056, Old = 1059, OldCount = 1057,
    Make = 1043, Fast = 1054, AndDither = 1047,
    WaveletType = 1063, Apply = 1064,
    QuickInfo = 1042, SelectArea = 1026, SelectShow = 1030, ErrorInfo = 1022, SaveAs = 1024,
    LineMode = 1069, FliBug = 1070,
    Open = 1090,   // Browse and Import in one
    Target = 1080,
    Fixed = 1092,
};
} // namespace ctl

enum class ControlKind {
    Edit,          // typed by the person
    DigitsEdit,    // typed, digits only
    IntegerEdit,   // typed, digits after an optional sign
    ReadOnlyEdit,  // written by the program only
    Button,
    DefaultButton,
    DropList,      // drop-down list of fixed items
    CheckBox,
    ListView,      // the cluster list
    Picture,
    Spin,          // the up-down buddy of an edit
};

// The area of the window a control sits in (for layout).
enum class ControlArea { Source, Work, Colour, Clusters, Wavelet, Bottom };

struct ControlSpec {
    int id;
    ControlKind kind;
    const char* label;   // the text shown beside or on the control ("" when none)
    const char* name;    // unique name for scripts: the label, or the label with its area
    ControlArea area;
    int buddy;           // spin: its edit; edit with spin: its spin; else 0
};

// Edits the person types into.
bool isTypedEdit(ControlKind kind);
// Whether an edit of this kind takes the text as typed (an empty text always).
bool acceptsText(ControlKind kind, const std::string& text);
// The same as a regular expression for a front end's validator; nullptr when any text goes.
const char* acceptedPattern(ControlKind kind);

const std::vector<ControlSpec>& controlTable();
const ControlSpec* findControl(int id);
// Finds a control by its script name or by its id written as a number; nullptr when none.
const ControlSpec* findControlByName(const std::string& name);

// Items of the drop-down lists that the program itself chooses.
namespace item {
constexpr int DisplayAll = 5;   // "(all)" of both "Filter" lists: the plain colour view
constexpr int ShowsNone = 0;    // "None" of "Item shows"
constexpr int AllCells = 1;     // "All cells" of "Item shows"
constexpr int BackgroundNone = 0;    // "none" of "Background": every cell its own colours
constexpr int BackgroundAuto = 1;    // "auto": the colour that limits best
constexpr int BackgroundColour = 2;  // the item of chip colour 0; colour N is item N + 2
constexpr int DitheringDiffusion = 0;   // "diffusion": the error diffusion of Color
} // namespace item

// Item texts of the drop-down lists.
const std::vector<std::string>& displayTypeNames();   // the 42 "Filter" entries, then "PAL"
const std::vector<std::string>& waveletTypeNames();
const std::vector<std::string>& itemShowsNames();
const std::vector<std::string>& selectAreaNames();
const std::vector<std::string>& selectShowNames();
const std::vector<std::string>& backgroundNames();   // "none", "auto", "0" .. "15"
const std::vector<std::string>& lineModeNames();    // "Standard", "FLI", "AFLI", as LineMode counts
const std::vector<std::string>& fliBugNames();      // "blank", "use", "blank-both", as FliBug counts
const std::vector<std::string>& ditheringNames();    // "diffusion", "ordered", "none", as DitherMode counts

