/*
 * Builds sliders and text boxes and ties them in both directions to a ColorFilterPanel. Box edits
 * and focus losses travel through PanelControls to the panel, while slider moves go to it
 * directly. Values come back through show(), which reads the panel's position or text for one id.
 * The panel is held by reference and can be called as long as the widgets exist, so it must
 * outlive them.
 */
#include "dialogs/ColorFilterDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "dialogs/PanelControls.h"
#include "workspace/ColorFilterPanel.h"

namespace {

// A slider over its box, labelled, in column of grid.
struct SliderColumn {
    int field;   // index into filterSliderFields()
    const char* label;
};

} // namespace

CColorFilterDlg::CColorFilterDlg(ColorFilterPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    // This has to exist before the groups are built, because each slider and box registers itself
    // here. It is a child of this widget, which therefore deletes it.
    controls_ = new PanelControls(
        this, [this](int id, const std::string& text) { panel_.boxChanged(id, text); },
        [this](int id) { panel_.boxLeft(id); });

    // Each slider spans two grid columns so that a caption and box pair fits beneath it. In
    // Luminance, Scale takes columns 0 and 1 and Bias takes 2 and 3; the Min pair then sits under
    // Scale and the Max pair under Bias.
    const auto sliderGroup = [this](const char* title, std::initializer_list<SliderColumn> columns) {
        auto* group = new QGroupBox(QString::fromLatin1(title), this);
        auto* grid = new QGridLayout(group);
        int column = 0;
        for (const SliderColumn& c : columns) {
            const FilterSliderField& f = filterSliderFields()[size_t(c.field)];
            auto* slider = new QSlider(Qt::Vertical, group);
            slider->setRange(0, f.maxPosition);
            // Position 0 at the top, and the keys move the thumb the way they point.
            slider->setInvertedAppearance(true);
            slider->setInvertedControls(true);
            slider->setTickPosition(QSlider::NoTicks);
            slider->setMinimumHeight(128);
            slider->setAccessibleName(QString::fromLatin1(c.label));
            controls_->add(f.slider, slider);
            connect(slider, &QSlider::valueChanged, this,
                    [this, id = f.slider](int position) { panel_.sliderMoved(id, position); });
            auto* caption = new QLabel(QString::fromLatin1(c.label), group);
            grid->addWidget(caption, 0, column * 2, 1, 2, Qt::AlignHCenter);
            grid->addWidget(slider, 1, column * 2, 1, 2, Qt::AlignHCenter);
            // The slider's label names the box below it too.
            QLineEdit* box = controls_->newBox(f.box, c.label);
            caption->setBuddy(box);
            grid->addWidget(box, 2, column * 2, 1, 2, Qt::AlignHCenter);
            ++column;
        }
        return std::pair{group, grid};
    };

    // The numbers are positions in filterSliderFields(), so reordering that table would put
    // sliders under the wrong labels.
    auto [luminance, lumaGrid] = sliderGroup("Luminance", {{0, "Scale"}, {1, "Bias"}});
    controls_->addBox(lumaGrid, 3, 0, filterctl::LumaMin, "Min");
    controls_->addBox(lumaGrid, 3, 2, filterctl::LumaMax, "Max");
    QGroupBox* chroma = sliderGroup("Chroma", {{2, "Scale"}, {3, "Bias"}}).first;
    QGroupBox* hue = sliderGroup("Hue", {{4, "Bias"}}).first;
    auto* clip = new QGroupBox(QStringLiteral("Chroma Clip"), this);
    auto* clipGrid = new QGridLayout(clip);
    controls_->addBox(clipGrid, 0, 0, filterctl::ChromaClipMin, "Min");
    controls_->addBox(clipGrid, 1, 0, filterctl::ChromaClipLumaMin, "Luma Min");

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(luminance, 0, 0, 2, 1);
    layout->addWidget(chroma, 0, 1, 2, 1);
    layout->addWidget(hue, 0, 2);
    layout->addWidget(clip, 1, 2);
    showAll();
}

QWidget* CColorFilterDlg::control(int id) const { return controls_->control(id); }

// Outside showAll() the signals are live, so a slider set here reports its new position to the
// panel through sliderMoved(). An equal value is not written again. An id that belongs to no
// slider is treated as a box.
void CColorFilterDlg::show(int id)
{
    if (auto* slider = qobject_cast<QSlider*>(control(id))) {
        if (slider->value() != panel_.position(id))
            slider->setValue(panel_.position(id));
        return;
    }
    controls_->showText(id, panel_.text(id));
}

// Signals are blocked while each control is filled, so the starting values do not return to the
// panel as if the user had entered them. Each blocker lasts for one pass of its loop.
void CColorFilterDlg::showAll()
{
    for (const FilterSliderField& f : filterSliderFields()) {
        const QSignalBlocker blockSlider(control(f.slider));
        const QSignalBlocker blockBox(control(f.box));
        show(f.slider);
        show(f.box);
    }
    for (const FilterByteField& f : filterByteFields()) {
        const QSignalBlocker block(control(f.box));
        show(f.box);
    }
}
