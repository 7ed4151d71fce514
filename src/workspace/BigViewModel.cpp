#include "workspace/BigViewModel.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <utility>

#include "image/YuvImage.h"

BigViewModel makeBigViewModel(int imageWidth, int imageHeight, float yourPixel, float outPixel)
{
    BigViewModel m;
    if (imageWidth <= 0 || imageHeight <= 0 || !(yourPixel > 0) || !(outPixel > 0))
        return m;
    m.usable = true;
    m.imageWidth = imageWidth;
    m.imageHeight = imageHeight;
    const float a = outPixel / yourPixel;
    m.aspect = a;
    // Entry 1 shrinks no axis, entry 0 shrinks one and keeps the other at 1; 2 and 3 double them.
    const BigViewEntry narrow = a < 1 ? BigViewEntry{a, a, 1.0f} : BigViewEntry{1.0f, 1.0f, 1.0f / a};
    const BigViewEntry wide = a < 1 ? BigViewEntry{1.0f, 1.0f, 1.0f / a} : BigViewEntry{a, a, 1.0f};
    m.entries[0] = narrow;
    m.entries[1] = wide;
    if (a < 1) {
        m.entries[2] = {2.0f * a, 2.0f * a, 2.0f};
        m.entries[3] = {2.0f, 2.0f, 2.0f / a};
    } else {
        m.entries[2] = {2.0f, 2.0f, 2.0f / a};
        m.entries[3] = {2.0f * a, 2.0f * a, 2.0f};
    }
    return m;
}

// A side in pixels from an extreme factor, held within int (NaN reads as 0).
static int saturatedSize(double v)
{
    return v >= double(INT_MAX) ? INT_MAX : v > 0 ? int(v) : 0;
}

static std::string sizeText(int w, int h)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%i x %i", w, h);
    return buffer;
}

std::string BigViewModel::baseSizeText() const
{
    return usable ? sizeText(imageWidth, imageHeight) : std::string();
}

std::string BigViewModel::aspectText() const
{
    if (!usable)
        return std::string();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%1.3f", double(aspect));
    return buffer;
}

std::string BigViewModel::labelOf(const BigViewEntry& entry)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%1.2f", double(entry.label));
    return buffer;
}

std::string BigViewModel::labelText(int entry) const
{
    if (!usable || entry < 0 || entry >= kEntryCount)
        return std::string();
    return labelOf(entries[entry]);
}

bool BigViewModel::displaySize(int entry, int& w, int& h) const
{
    w = h = 0;
    if (entry < 0 || entry >= kEntryCount)
        return false;
    return sizeAt(entries[entry], w, h);
}

bool BigViewModel::sizeAt(const BigViewEntry& entry, int& w, int& h) const
{
    w = h = 0;
    if (!usable)
        return false;
    // The product stays in single precision, as the sizes were always shown; only its
    // conversion saturates.
    w = saturatedSize(float(imageWidth) * entry.x);
    h = saturatedSize(float(imageHeight) * entry.y);
    return true;
}

std::string BigViewModel::sizeTextAt(const BigViewEntry& entry) const
{
    int w, h;
    return sizeAt(entry, w, h) ? sizeText(w, h) : std::string();
}

std::string BigViewModel::displaySizeText(int entry) const
{
    int w, h;
    return displaySize(entry, w, h) ? sizeText(w, h) : std::string();
}

bool BigViewModel::renderable(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && (long long)w * h <= kMaxPixels;
}

void bigViewWindowSize(int left, int top, int w, int h, int minWidth, int minHeight, int& width, int& height)
{
    // A saturated picture size must not overflow the window's.
    width = std::max(saturatedSize(double(left) + w + 14), minWidth);
    height = std::max(saturatedSize(double(top) + h + 30), minHeight);
}

BigViewChoices makeBigViewChoices(const BigViewModel& model, int roomWidth, int roomHeight)
{
    BigViewChoices c;
    if (!model.usable)
        return c;
    // One factor once: the person chooses among the factors the list reads, not among equal ones.
    int defaultChoice = 0;
    for (int i = 0; i < BigViewModel::kEntryCount; ++i) {
        const std::string label = model.labelText(i);
        bool seen = false;
        for (size_t j = 0; j < c.entries.size() && !seen; ++j) {
            seen = BigViewModel::labelOf(c.entries[j]) == label;
            if (seen && i == BigViewModel::kDefaultEntry)
                defaultChoice = int(j);
        }
        if (!seen) {
            if (i == BigViewModel::kDefaultEntry)
                defaultChoice = int(c.entries.size());
            c.entries.push_back(model.entries[i]);
        }
    }
    c.opening = defaultChoice;
    if (roomWidth <= 0 || roomHeight <= 0)
        return c;
    const BigViewEntry base = model.entries[BigViewModel::kDefaultEntry];
    const auto fits = [&](int k) {
        int w, h;
        return model.sizeAt({base.label * float(k), base.x * float(k), base.y * float(k)}, w, h) && w <= roomWidth &&
               h <= roomHeight;
    };
    // Entry 3 is twice entry 1 (it was kept, or its equal was).
    constexpr int kMaxFactor = 16;
    for (int k = 3; k <= kMaxFactor && fits(k); ++k)
        c.entries.push_back({base.label * float(k), base.x * float(k), base.y * float(k)});
    int largest = 0;
    for (int k = 1; k <= kMaxFactor && fits(k); ++k)
        largest = k;
    if (largest >= 1) {
        for (size_t j = 0; j < c.entries.size(); ++j)
            if (c.entries[j].x == base.x * float(largest) && c.entries[j].y == base.y * float(largest))
                c.opening = int(j);
    }
    return c;
}

BigViewDialog::BigViewDialog(const CYuvImage& image, float yourPixel, float outPixel)
    : image_(image),
      model_(makeBigViewModel(image.valid ? image.width : 0, image.valid ? image.height : 0, yourPixel, outPixel)),
      choices_(makeBigViewChoices(model_, 0, 0))
{
    // An empty image or a pixel value not above 0 leaves every control empty.
    if (model_.usable)
        choose(bigview::Scale, choices_.opening);
}

void BigViewDialog::openInRoom(int width, int height)
{
    if (!model_.usable)
        return;
    choices_ = makeBigViewChoices(model_, width, height);
    choose(bigview::Scale, choices_.opening);
}

bool BigViewDialog::displaySize(int& w, int& h) const
{
    w = h = 0;
    if (entry_ < 0 || entry_ >= int(choices_.entries.size()))
        return false;
    return model_.sizeAt(choices_.entries[size_t(entry_)], w, h);
}

void BigViewDialog::choose(int id, int index)
{
    if (id != bigview::Scale || !model_.usable || index < 0 || index >= int(choices_.entries.size()))
        return;
    entry_ = index;
    due_ = true;
    failed_ = false;
}

void BigViewDialog::makePictures()
{
    if (!due_)
        return;
    due_ = false;
    int w, h;
    displaySize(w, h);
    bool made = false;
    if (BigViewModel::renderable(w, h)) {
        try {
            made = scratch_.create(w, h, 32);
        } catch (const std::bad_alloc&) {
            scratch_ = Raster();
        }
    }
    failed_ = !made || image_.RenderToBitmap(scratch_, image_.width, image_.height, 5) != 0;
    if (!failed_)
        std::swap(shown_, scratch_);
}

const std::vector<DialogControl>& BigViewDialog::controls() const
{
    using K = DialogControlKind;
    controls_.clear();
    const auto add = [this](int id, K kind, const char* label, std::string text) -> DialogControl& {
        DialogControl& c = controls_.emplace_back();
        c.id = id;
        c.kind = kind;
        c.label = label;
        c.text = std::move(text);
        return c;
    };
    add(bigview::PixelAspect, K::ReadOnlyEdit, "Pixel Aspect", model_.aspectText());
    add(bigview::DisplaySize, K::ReadOnlyEdit, "Display Size",
        entry_ >= 0 ? model_.sizeTextAt(choices_.entries[size_t(entry_)]) : std::string());
    add(bigview::Picture, K::Picture, "", {}).picture = shown_.empty() ? nullptr : &shown_;
    DialogControl& scale = add(bigview::Scale, K::Combo, "Scale", {});
    for (const BigViewEntry& e : choices_.entries)
        scale.items.push_back(BigViewModel::labelOf(e));
    scale.selection = entry_;
    add(bigview::BaseSize, K::ReadOnlyEdit, "Base Size", model_.baseSizeText());
    return controls_;
}

std::vector<std::string> BigViewDialog::openingRecords() const
{
    if (!model_.usable)
        return {"blank: no picture, or a pixel value not above 0"};
    std::vector<std::string> records = {"Base Size " + model_.baseSizeText(), "Pixel Aspect " + model_.aspectText()};
    for (size_t i = 0; i < choices_.entries.size(); ++i)
        records.push_back("Scale " + BigViewModel::labelOf(choices_.entries[i]) + ": Display Size " +
                          model_.sizeTextAt(choices_.entries[i]) + (int(i) == entry_ ? " (chosen)" : ""));
    return records;
}
