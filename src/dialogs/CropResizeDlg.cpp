/*
 * Builds the crop and size boxes and the units combo, and ties them to a CropResizePanel. Edits
 * and focus losses go through PanelControls to the panel, a units choice goes to it directly, and
 * show() copies one control's state back. The panel is held by reference and must outlive these
 * widgets.
 */
#include "dialogs/CropResizeDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/PanelControls.h"
#include "workspace/CropResizePanel.h"

CCropResizeDlg::CCropResizeDlg(CropResizePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    controls_ = new PanelControls(
        this, [this](int id, const std::string& text) { panel_.boxChanged(id, text); },
        [this](int id) { panel_.boxLeft(id); });

    auto* crop = new QGroupBox(QStringLiteral("Crop (pixels)"), this);
    auto* cropGrid = new QGridLayout(crop);
    controls_->addBox(cropGrid, 0, 0, cropctl::Left, "Left", true);
    controls_->addBox(cropGrid, 0, 2, cropctl::Right, "Right", true);
    controls_->addBox(cropGrid, 1, 0, cropctl::Top, "Top", true);
    controls_->addBox(cropGrid, 1, 2, cropctl::Bottom, "Bottom", true);

    auto* resize = new QGroupBox(QStringLiteral("Resize"), this);
    auto* resizeGrid = new QGridLayout(resize);
    controls_->addBox(resizeGrid, 0, 0, cropctl::X, "X", true);
    controls_->addBox(resizeGrid, 1, 0, cropctl::Y, "Y", true);
    auto* units = new QComboBox(resize);
    for (const char* item : kSizeUnitsItems)
        units->addItem(QString::fromLatin1(item));
    units->setAccessibleName(QStringLiteral("Units"));
    controls_->add(cropctl::Units, units);
    auto* unitsLabel = new QLabel(QStringLiteral("Units"), resize);
    unitsLabel->setBuddy(units);
    resizeGrid->addWidget(unitsLabel, 2, 0, Qt::AlignRight);
    resizeGrid->addWidget(units, 2, 1);
    // The index is cast straight to SizeUnits, and show() casts it back, so kSizeUnitsItems must
    // follow the order of that enum. The activated signal comes only from the user's choice, so
    // the index set in show() does not call unitsChosen().
    connect(units, &QComboBox::activated, this, [this](int index) { panel_.unitsChosen(SizeUnits(index)); });
    QLineEdit* ratio = controls_->addBox(resizeGrid, 3, 0, cropctl::Ratio, "Ratio");
    // Read-only stops typing, but show() can still write a new ratio.
    ratio->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(crop);
    layout->addWidget(resize);
    layout->addStretch();
    showAll();
}

QWidget* CCropResizeDlg::control(int id) const { return controls_->control(id); }

// The combo takes its index from units(); any other id is handled as a box with text.
void CCropResizeDlg::show(int id)
{
    if (auto* units = qobject_cast<QComboBox*>(control(id))) {
        units->setCurrentIndex(int(panel_.units()));
        return;
    }
    controls_->showText(id, panel_.text(id));
}

// With signals blocked, filling the boxes does not call boxChanged() on the panel.
void CCropResizeDlg::showAll()
{
    for (int id : {cropctl::Left, cropctl::Top, cropctl::X, cropctl::Y, cropctl::Units, cropctl::Ratio, cropctl::Right,
                   cropctl::Bottom}) {
        const QSignalBlocker block(control(id));
        show(id);
    }
}
