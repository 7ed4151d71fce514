#pragma once
// The rules of the Big View that are not about widgets: the pixel aspect, the four scale
// entries, the display size of an entry and the size the window grows to; and the dialog as a
// table of controls whose picture is the work image rendered at the chosen entry.

#include <string>
#include <vector>

#include "image/Raster.h"
#include "workspace/DialogModel.h"

class CYuvImage;

struct BigViewEntry {
    float label;   // shown as "%1.2f"; equals x
    float x;       // horizontal factor
    float y;       // vertical factor
};

struct BigViewModel {
    bool usable = false;   // false: empty image or a pixel value not above 0 (the view stays blank)
    int imageWidth = 0;
    int imageHeight = 0;
    float aspect = 0;      // outPixel / yourPixel: how much wider than high one pixel is drawn
    BigViewEntry entries[4] = {};

    static constexpr int kEntryCount = 4;
    static constexpr int kDefaultEntry = 1;   // the size at which no axis shrinks

    std::string baseSizeText() const;            // "%i x %i" of the image
    std::string aspectText() const;              // "%1.3f"
    std::string labelText(int entry) const;      // "%1.2f"
    // Size of the enlarged picture for an entry; false (0 x 0) when not usable or no such entry.
    bool displaySize(int entry, int& w, int& h) const;
    std::string displaySizeText(int entry) const;   // "%i x %i", "" when none
    // The same for any entry (one of a "Scale" list's choices).
    bool sizeAt(const BigViewEntry& entry, int& w, int& h) const;
    std::string sizeTextAt(const BigViewEntry& entry) const;
    static std::string labelOf(const BigViewEntry& entry);

    // Whether a picture of w x h can be made at all: an extreme pixel aspect asks for more
    // pixels than a display picture should take (it is reported as a failed render instead).
    static constexpr int kMaxSide = 16384;
    static constexpr long long kMaxPixels = 32LL * 1024 * 1024;
    static bool renderable(int w, int h);
};

BigViewModel makeBigViewModel(int imageWidth, int imageHeight, float yourPixel, float outPixel);

// The choices of the "Scale" list: the four entries, each label once, then whole multiples of
// entry 1 (the size at which no axis shrinks) beyond entry 3 that fit a room of roomWidth x
// roomHeight for the picture (none when the room is unknown, 0 x 0). opening is the choice the
// view opens on: the largest whole multiple of entry 1 that fits the room, else entry 1.
struct BigViewChoices {
    std::vector<BigViewEntry> entries;
    int opening = -1;
};
BigViewChoices makeBigViewChoices(const BigViewModel& model, int roomWidth, int roomHeight);

// The window's size for a picture of w x h placed at (left, top) in the window: it grows to fit
// the picture and never shrinks below the size it had when opened.
void bigViewWindowSize(int left, int top, int w, int h, int minWidth, int minHeight, int& width, int& height);

inline constexpr const char* kBigViewCaption = "Big View";
namespace bigview {
enum Id : int { PixelAspect = 1010, DisplaySize = 1011, Picture = 1140, Scale = 1141, BaseSize = 1142 };
}

class BigViewDialog final : public DialogModel {
public:
    // Opens on entry 1; the image must outlive the dialog.
    BigViewDialog(const CYuvImage& image, float yourPixel, float outPixel);

    const BigViewModel& model() const { return model_; }
    // The choice of the "Scale" list shown (-1 while not usable), and its picture's size.
    int entry() const { return entry_; }
    const BigViewChoices& choices() const { return choices_; }
    bool displaySize(int& w, int& h) const;
    // The room the screen leaves the picture: the list gains the whole multiples that fit and
    // the view opens on the largest. Before the first picture is made.
    void openInRoom(int width, int height);
    // The picture of the entry is made when it is asked for after a choice. The previous one
    // stays when it cannot be made or rendered; then renderFailed() says so until the next choice.
    bool renderFailed() const { return failed_; }
    void makePictures() override;

    std::string caption() const override { return kBigViewCaption; }
    const std::vector<DialogControl>& controls() const override;
    const char* layout() const override { return "big-view"; }
    // The sizes of every entry: nothing is rendered on a console.
    std::vector<std::string> openingRecords() const override;
    std::string endRecord(DialogEnd) const override { return {}; }
    void typeText(int, const std::string&) override {}
    void choose(int id, int index) override;
    DialogEnd press(int id) override { return id == kDialogCancel ? DialogEnd::Cancelled : DialogEnd::Ok; }

private:
    const CYuvImage& image_;
    BigViewModel model_;
    BigViewChoices choices_;
    int entry_ = -1;
    bool due_ = false;      // the entry's picture is still to be made
    bool failed_ = false;
    Raster shown_, scratch_;
    mutable std::vector<DialogControl> controls_;
};
