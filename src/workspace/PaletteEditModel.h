#pragma once
// The rules of the palette editor ("Edit VIC-II Palette (16 colors)"): the colour list, the
// working colour shown in every colour space at once, the luma weights, Apply, Revert, Load...
// and Save.... The chip's palette is edited in place; the widgets only mirror the controls.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "palette/ChipPalette.h"
#include "palette/ColorSpaces.h"
#include "workspace/DialogModel.h"

class UserInterface;

namespace paledit {
// Control ids of the dialog.
enum : int {
    Ok = kDialogOk, Cancel = kDialogCancel,
    List = 1049, Swatch = 1050, Grayness = 1120, HueModeCombo = 1097,
    R = 1057, G = 1059, B = 1061, W = 1063,
    C = 1071, M = 1073, CmykY = 1075, K = 1077,
    YhchY = 1098, YhchH = 1100, YhchCh = 1102,
    Y = 1051, Pb = 1053, Pr = 1055,
    YcbcrY = 1079, Cb = 1081, Cr = 1083,
    HsiH = 1104, HsiS = 1106, HsiI = 1108,
    HslH = 1091, HslS = 1093, HslL = 1095,
    HsvH = 1085, HsvS = 1087, HsvV = 1089,
    HsyH = 1067, HsyS = 1069, HsyY = 1065,
    YdbdrY = 1110, Db = 1111, Dr = 1112,
    YiqY = 1113, I = 1114, Q = 1115,
    YuvY = 1116, U = 1117, V = 1118,
    HsiGroup = 1121, HslGroup = 1122, HsvGroup = 1123, HsyGroup = 1124,
    HsiSLabel = 1125, HslSLabel = 1126, HsvSLabel = 1127, HsySLabel = 1128,
    Apply = 1129, Revert = 1130, Weights = 1131,
    Yr = 1137, Yg = 1133, Yb = 1135,
    Load = 1138, Save = 1139, Bundled = 1140,
};
}

// "Edit VIC-II Palette (16 colors)".
std::string paletteEditCaption(const char* chipName, int count);

class PaletteEditModel : public DialogModel {
public:
    // Which group's edit is being converted; the refresh writes every group but that one.
    enum class Source { Idle, Initialising, HueMode, LumaWeights, YPbPr, YCbCr, YHCh, RGBW, CMYK,
                        HSI, HSL, HSV, HSY, YDbDr, YIQ, YUV };

    // ui asks the pending-changes question, shows file errors and chooses the files.
    PaletteEditModel(ChipPalette& palette, const char* chipName, UserInterface& ui);

    // Called after a palette was loaded into the chip's colours (Load... or "Bundled").
    void onLoaded(std::function<void()> loaded) { loaded_ = std::move(loaded); }

    std::string caption() const override { return caption_; }
    const std::vector<DialogControl>& controls() const override { return controls_; }
    const char* layout() const override { return "palette-edit"; }
    bool asksQuestions() const override { return true; }
    const std::string& text(int id) const;

    void typeText(int id, const std::string& text) override;
    void step(int id, int delta) override;
    void choose(int id, int index) override;
    DialogEnd press(int id) override;

    int selected() const { return selected_; }
    YPbPr current() const { return current_; }
    const ColorMatrix& matrix() const { return matrix_; }
    // Counts every change of the controls, so a front end can tell when to mirror them again.
    unsigned revision() const { return revision_; }

private:
    DialogControl& at(int id);
    void add(int id, DialogControlKind kind, const char* label, const char* group, int upDown = 0,
             StepRange range = {0, 0});
    void write(int id, const std::string& text);
    void setFlag(int id, bool flag);
    void setFlags(const int (&ids)[3], const Flags3& flags);
    void setFlags(const int (&ids)[4], const Flags4& flags);
    void setEnabled(int id, bool enabled);
    int boxInt(int id) const;
    double boxDecimal(int id) const;

    bool changed() const { return !(current_ == baseline_); }
    bool currentValid() const { return !anyFlag(yPbPrFlags(current_)); }
    void fillList();
    void showSwatch(const Rgb& rgb);
    void selectRow(int row);
    void offerPendingChanges();
    void applyCurrent();

    void refreshFromYPbPr();
    void rgbPath(const Rgb& rgb);
    void showRgbw(const Rgb& rgb);
    void showCmyk(const Rgb& rgb);
    void showHueGroups(const Rgb& rgb);
    void showGroup(Source group, const int (&ids)[3], const std::array<std::string, 3>& texts, const Flags3& flags);
    // YHCh, YCbCr, YUV, YIQ and YDbDr, in this order.
    void showYPbPrGroups();

    void typedRgbw();
    void typedCmyk();
    void typedHueSpace(HueSpace space);
    void chooseHueMode(int index);
    void choosePreset(int index);
    void typedWeights();
    void rebuildWeights(float yr, float yb);
    void load();
    // Reads a VICE palette file into the chip's colours, telling the problems met.
    void loadFile(const std::string& path);
    void chooseBundled(int index);
    void save();

    ChipPalette& palette_;
    UserInterface& ui_;
    std::string caption_;
    std::vector<DialogControl> controls_;
    int selected_ = -1;
    YPbPr current_{0, 0, 0};
    YPbPr baseline_{0, 0, 0};
    ColorMatrix matrix_{};
    bool matrixBuilt_ = false;
    HueMode hueMode_ = HueMode::Saturation;
    Source source_ = Source::Initialising;
    unsigned revision_ = 0;
    std::function<void()> loaded_;
};
