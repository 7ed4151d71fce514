#include "dialogs/AdvancedDlg.h"

#include <initializer_list>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "workspace/AdvancedDialog.h"

CAdvancedDlg::CAdvancedDlg(DialogModel& model, QWidget* parent) : CModelDlg(model, ButtonRow::Box, parent)
{
    for (const DialogControl& c : model.controls())
        if (auto* box = controlAs<QLineEdit>(c.id))
            box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
    filter_ = arrangeFilter();
    crop_ = arrangeCrop();
    // The panels sit side by side in the tab order; the hidden anchor lies under the filter panel.
    auto* panels = new QHBoxLayout;
    panels->addWidget(filter_, 0, Qt::AlignTop);
    panels->addSpacing(12);
    panels->addWidget(crop_, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addWidget(buttonBox());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    start();
}

QWidget* CAdvancedDlg::arrangeFilter()
{
    auto* panel = new QWidget(this);
    // A group of sliders, each over its box, the slider's label naming the box too.
    const auto sliderGroup = [this, panel](const char* title, std::initializer_list<int> sliders) {
        auto* group = new QGroupBox(QString::fromLatin1(title), panel);
        auto* grid = new QGridLayout(group);
        int column = 0;
        for (int slider : sliders) {
            const int box = filterSliderField(slider)->box;
            grid->addWidget(labelFor(box), 0, column * 2, 1, 2, Qt::AlignHCenter);
            grid->addWidget(control(slider), 1, column * 2, 1, 2, Qt::AlignHCenter);
            grid->addWidget(control(box), 2, column * 2, 1, 2, Qt::AlignHCenter);
            ++column;
        }
        return std::pair{group, grid};
    };
    auto [luminance, lumaGrid] = sliderGroup("Luminance", {filterctl::LumaScaleSlider, filterctl::LumaBiasSlider});
    addLabelled(lumaGrid, 3, 0, filterctl::LumaMin);
    addLabelled(lumaGrid, 3, 2, filterctl::LumaMax);
    QGroupBox* chroma = sliderGroup("Chroma", {filterctl::ChromaScaleSlider, filterctl::ChromaBiasSlider}).first;
    QGroupBox* hue = sliderGroup("Hue", {filterctl::HueBiasSlider}).first;
    auto* clip = new QGroupBox(QStringLiteral("Chroma Clip"), panel);
    auto* clipGrid = new QGridLayout(clip);
    addLabelled(clipGrid, 0, 0, filterctl::ChromaClipMin);
    addLabelled(clipGrid, 1, 0, filterctl::ChromaClipLumaMin);

    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(luminance, 0, 0, 2, 1);
    layout->addWidget(chroma, 0, 1, 2, 1);
    layout->addWidget(hue, 0, 2);
    layout->addWidget(clip, 1, 2);
    return panel;
}

QWidget* CAdvancedDlg::arrangeCrop()
{
    auto* panel = new QWidget(this);
    auto* crop = new QGroupBox(QStringLiteral("Crop (pixels)"), panel);
    auto* cropGrid = new QGridLayout(crop);
    addLabelled(cropGrid, 0, 0, cropctl::Left);
    addLabelled(cropGrid, 0, 2, cropctl::Right);
    addLabelled(cropGrid, 1, 0, cropctl::Top);
    addLabelled(cropGrid, 1, 2, cropctl::Bottom);

    auto* resize = new QGroupBox(QStringLiteral("Resize"), panel);
    auto* resizeGrid = new QGridLayout(resize);
    addLabelled(resizeGrid, 0, 0, cropctl::X);
    addLabelled(resizeGrid, 1, 0, cropctl::Y);
    addLabelled(resizeGrid, 2, 0, cropctl::Units);
    addLabelled(resizeGrid, 3, 0, cropctl::Ratio);
    addLabelled(resizeGrid, 4, 0, cropctl::Fit);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(crop);
    layout->addWidget(resize);
    layout->addStretch();
    return panel;
}
