#include "dialogs/PaletteEditDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "workspace/PaletteEditModel.h"

namespace {

using namespace paledit;

// The group boxes, two columns wide, each with its boxes from the top; the hue-based ones take
// their caption from the model (HSV or HCV).
struct GroupPlace {
    const char* title;
    int captionControl;
    int row, column;
    int boxes[4];
};
constexpr GroupPlace kGroups[] = {
    {"YPbPr", 0, 0, 0, {Y, Pb, Pr, 0}},
    {"RGBW", 0, 0, 1, {R, G, B, W}},
    {"YHCh", 0, 1, 0, {YhchY, YhchH, YhchCh, 0}},
    {"CMYK", 0, 1, 1, {C, M, CmykY, K}},
    {"YCbCr", 0, 2, 0, {YcbcrY, Cb, Cr, 0}},
    {"", HsvGroup, 2, 1, {HsvH, HsvS, HsvV, 0}},
    {"YUV (PAL)", 0, 3, 0, {YuvY, U, V, 0}},
    {"", HslGroup, 3, 1, {HslH, HslS, HslL, 0}},
    {"YDbDr (SECAM)", 0, 4, 0, {YdbdrY, Db, Dr, 0}},
    {"", HsiGroup, 4, 1, {HsiH, HsiS, HsiI, 0}},
    {"YIQ (NTSC)", 0, 5, 0, {YiqY, I, Q, 0}},
    {"", HsyGroup, 5, 1, {HsyH, HsyS, HsyY, 0}},
};

// The S label of a hue-based group's S box.
int sLabelOf(int box)
{
    switch (box) {
    case HsiS: return HsiSLabel;
    case HslS: return HslSLabel;
    case HsvS: return HsvSLabel;
    case HsyS: return HsySLabel;
    default: return 0;
    }
}

} // namespace

CPaletteEditDlg::CPaletteEditDlg(DialogModel& model, QWidget* parent) : CModelDlg(model, ButtonRow::Free, parent)
{
    for (const DialogControl& c : model.controls())
        if (c.kind == DialogControlKind::Edit || c.kind == DialogControlKind::ReadOnlyEdit)
            control(c.id)->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0.00000")) + 8);
    control(Swatch)->setFixedSize(88, 70);

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addWidget(control(List), 1);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addWidget(control(Swatch));
    auto* gray = new QVBoxLayout;
    gray->addWidget(labelFor(Grayness));
    gray->addWidget(control(Grayness));
    gray->addWidget(labelFor(HueModeCombo));
    gray->addWidget(control(HueModeCombo));
    gray->addStretch();
    swatchRow->addLayout(gray);
    left->addLayout(swatchRow);
    auto* weights = new QGroupBox(QStringLiteral("Luma weights"), this);
    auto* weightRow = new QHBoxLayout(weights);
    weightRow->addWidget(control(Weights));
    left->addWidget(weights);
    auto* bundledRow = new QHBoxLayout;
    bundledRow->addWidget(labelFor(Bundled));
    bundledRow->addWidget(control(Bundled), 1);
    left->addLayout(bundledRow);
    auto* buttons = new QGridLayout;
    const int buttonIds[] = {Revert, Apply, Load, Save, Cancel, Ok};
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(control(buttonIds[i]), i / 2, i % 2);
    left->addLayout(buttons);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    for (const GroupPlace& g : kGroups) {
        auto* box = g.captionControl ? controlAs<QGroupBox>(g.captionControl)
                                     : new QGroupBox(QString::fromLatin1(g.title), this);
        auto* layout = new QGridLayout(box);
        for (int id : g.boxes)
            if (id)
                addEdit(layout, id);
        grid->addWidget(box, g.row, g.column);
    }
    auto* weightBoxes = new QGridLayout;
    for (int id : {Yr, Yg, Yb})
        addEdit(weightBoxes, id);
    weightRow->addLayout(weightBoxes);
    start();
}

void CPaletteEditDlg::addEdit(QGridLayout* layout, int id)
{
    addLabelled(layout, layout->rowCount(), 0, id, sLabelOf(id) ? control(sLabelOf(id)) : nullptr, {});
}
