/*
 * Keeps five decimal settings in step with a text box and a slider each, and four byte settings
 * with a box alone. Two tables tie control ids to settings members, and the lookups, open() and
 * commit() work from them. Typing in a decimal box moves its slider and moving a slider rewrites
 * its box, while updating_ stops the panel from answering its own changes. Byte boxes are read in
 * boxLeft(), so commit() has to run before the settings are taken as final.
 */
#include "workspace/ColorFilterPanel.h"

#include <cstdio>

#include "palette/NumberText.h"

namespace {

using S = ImportSettings;

// The default positions stand for a neutral filter: 1.9921875 - 127 * 0.0078125 is a scale of 1,
// and both bias kinds come out at 0.
constexpr std::array<FilterSliderField, 5> kSliderFields = {{
    // Scales run in steps of 1/128 from 2 - 1/128 down to 0, the biases in steps of 1.
    {filterctl::LumaScale, filterctl::LumaScaleSlider, &S::lumaScale, 0.0, 2.0, 255, 127, 1.9921875, 0.0078125,
     "%1.3f"},
    {filterctl::LumaBias, filterctl::LumaBiasSlider, &S::lumaBias, -128.0, 128.0, 255, 127, 127.0, 1.0, "%3.0f"},
    {filterctl::ChromaScale, filterctl::ChromaScaleSlider, &S::chromaScale, 0.0, 2.0, 255, 127, 1.9921875, 0.0078125,
     "%1.3f"},
    {filterctl::ChromaBias, filterctl::ChromaBiasSlider, &S::chromaBias, -128.0, 128.0, 255, 127, 127.0, 1.0, "%3.0f"},
    {filterctl::HueBias, filterctl::HueBiasSlider, &S::hueBias, -180.0, 180.0, 359, 179, 179.0, 1.0, "%3.0f"},
}};

constexpr std::array<FilterByteField, 4> kByteFields = {{
    {filterctl::ChromaClipLumaMin, &S::chromaClipLumaMin},
    {filterctl::ChromaClipMin, &S::chromaClipMin},
    {filterctl::LumaMax, &S::lumaMax},
    {filterctl::LumaMin, &S::lumaMin},
}};

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The upper bound is excluded: a scale of 2.0 is refused, while 1.999 is accepted and still lands
// on position 0, because it lies less than one step above top. NaN is refused too.
bool inRange(const FilterSliderField& f, double v) { return v >= f.low && v < f.high; }

} // namespace

const std::array<FilterSliderField, 5>& filterSliderFields() { return kSliderFields; }

const FilterSliderField* filterSliderField(int id)
{
    // Either id of the pair matches, so callers that need the box or the slider specifically must
    // compare the id again.
    for (const FilterSliderField& f : kSliderFields)
        if (f.box == id || f.slider == id)
            return &f;
    return nullptr;
}

double filterValueAt(const FilterSliderField& f, int p) { return f.top - p * f.step; }

// Truncated: 1.99 is position 0, whose own value is 1.9921875.
int filterPositionOf(const FilterSliderField& f, double v) { return int((f.top - v) / f.step); }

const std::array<FilterByteField, 4>& filterByteFields() { return kByteFields; }

const FilterByteField* filterByteField(int id)
{
    for (const FilterByteField& f : kByteFields)
        if (f.box == id)
            return &f;
    return nullptr;
}

ColorFilterPanel::ColorFilterPanel(const ImportSettings& settings, PanelSink sink)
    : settings_(settings), sink_(std::move(sink))
{
    // These positions remain after open() for a setting that is out of range, since its slider is
    // not moved.
    for (size_t i = 0; i < kSliderFields.size(); ++i)
        positions_[i] = kSliderFields[i].defaultPosition;
}

int ColorFilterPanel::textIndex(int box) const
{
    for (size_t i = 0; i < kSliderFields.size(); ++i)
        if (kSliderFields[i].box == box)
            return int(i);
    // texts_ holds the five slider boxes first and the byte boxes after them, so LumaMin, the last
    // byte field, has index 8.
    for (size_t i = 0; i < kByteFields.size(); ++i)
        if (kByteFields[i].box == box)
            return int(kSliderFields.size() + i);
    return -1;
}

const std::string& ColorFilterPanel::text(int box) const
{
    static const std::string none;
    const int i = textIndex(box);
    return i < 0 ? none : texts_[size_t(i)];
}

int ColorFilterPanel::position(int slider) const
{
    for (size_t i = 0; i < kSliderFields.size(); ++i)
        if (kSliderFields[i].slider == slider)
            return positions_[i];
    return -1;
}

void ColorFilterPanel::writeBox(int id, const std::string& text)
{
    // While the flag is up, boxChanged and sliderMoved return at once. Without it, a front end
    // echoing the change would have the rounded text read back as new input.
    updating_ = true;
    // The id must be one of the panel's boxes; textIndex gives -1 for others, and that is not
    // checked here.
    texts_[size_t(textIndex(id))] = text;
    sink_.tellChanged(id);
    updating_ = false;
}

void ColorFilterPanel::moveSlider(const FilterSliderField& f, int p)
{
    updating_ = true;
    // The index comes from the address, so f has to be an element of kSliderFields and not a copy.
    positions_[size_t(&f - kSliderFields.data())] = p;
    sink_.tellChanged(f.slider);
    updating_ = false;
}

void ColorFilterPanel::open()
{
    for (const FilterSliderField& f : kSliderFields) {
        writeBox(f.box, format(f.format, settings_.*f.value));
        // What the box shows is what the panel holds from now on (1.23456 becomes 1.235).
        const double v = readDecimalPrefix(text(f.box));
        // Rounding can push a value out of range: 1.9999 is written as 2.000 and refused. The
        // setting then keeps its value and the slider its default.
        if (inRange(f, v)) {
            settings_.*f.value = v;
            moveSlider(f, filterPositionOf(f, v));
        } else {
            sink_.tellBeep(kRefusalBeepHz, kRefusalBeepMs);
        }
    }
    for (const FilterByteField& f : kByteFields)
        writeBox(f.box, std::to_string(int(settings_.*f.value)));
}

void ColorFilterPanel::boxChanged(int id, const std::string& text)
{
    const int i = textIndex(id);
    if (updating_ || i < 0)
        return;
    // The text is kept even if its value is refused below, so the box shows what was typed while
    // setting and slider stay at the last good value.
    texts_[size_t(i)] = text;
    const FilterSliderField* f = filterSliderField(id);
    if (!f || f->box != id)
        return;   // the whole-number boxes are read when they lose the focus
    const double v = readDecimalPrefix(text);
    if (!inRange(*f, v)) {
        sink_.tellBeep(kRefusalBeepHz, kRefusalBeepMs);
        return;
    }
    settings_.*f->value = v;
    // Only the slider follows; rewriting the box here would disturb the typing.
    moveSlider(*f, filterPositionOf(*f, v));
}

void ColorFilterPanel::sliderMoved(int id, int position)
{
    if (updating_)
        return;
    const FilterSliderField* f = filterSliderField(id);
    if (!f || f->slider != id)
        return;
    const int p = position < 0 ? 0 : position > f->maxPosition ? f->maxPosition : position;
    positions_[size_t(f - kSliderFields.data())] = p;
    const double v = filterValueAt(*f, p);
    // The setting takes the exact value, not the box's rounded one: position 1 stores 1.984375 and
    // shows 1.984.
    settings_.*f->value = v;
    writeBox(f->box, format(f->format, v));
}

void ColorFilterPanel::boxLeft(int id)
{
    const FilterByteField* f = filterByteField(id);
    if (!f)
        return;
    long long v = readLongPrefix(text(id));
    if (v < 0 || v > 255) {
        sink_.tellBeep(kRefusalBeepHz, kRefusalBeepMs);
        // Out-of-range numbers go to the nearer limit, so 300 becomes 255, and the box is
        // rewritten to match.
        v = v < 0 ? 0 : 255;
        writeBox(id, std::to_string(v));
    }
    settings_.*f->value = uint8_t(v);
    // The box just left wins and drags the other along: a minimum of 200 with a maximum of 150
    // raises the maximum to 200.
    if (id == filterctl::LumaMin && settings_.lumaMax < settings_.lumaMin) {
        settings_.lumaMax = settings_.lumaMin;
        writeBox(filterctl::LumaMax, std::to_string(int(settings_.lumaMax)));
    } else if (id == filterctl::LumaMax && settings_.lumaMin > settings_.lumaMax) {
        settings_.lumaMin = settings_.lumaMax;
        writeBox(filterctl::LumaMin, std::to_string(int(settings_.lumaMin)));
    }
}

void ColorFilterPanel::commit()
{
    // The table order matters, as LumaMax is read before LumaMin: a maximum below the stored
    // minimum rewrites the LumaMin box before that box is read.
    for (const FilterByteField& f : kByteFields)
        boxLeft(f.box);
}
