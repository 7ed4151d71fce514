#include "dialogs/PaletteEditDlg.h"

#include <algorithm>
#include <cstdlib>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/UpDown.h"

namespace {

using Kind = DialogControlKind;

QString qs(const std::string& s) { return QString::fromStdString(s); }

QPixmap filled(int w, int h, const Rgb& c)
{
    QPixmap p(w, h);
    p.fill(QColor(c.r, c.g, c.b));
    return p;
}

// The group boxes, two columns wide, each with its boxes from the top; the hue-based ones take
// their caption from the model (HSV or HCV).
struct GroupPlace {
    const char* title;
    int captionControl;
    int row, column;
    int boxes[4];
};
using namespace paledit;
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
    case paledit::HsiS: return paledit::HsiSLabel;
    case paledit::HslS: return paledit::HslSLabel;
    case paledit::HsvS: return paledit::HsvSLabel;
    case paledit::HsyS: return paledit::HsySLabel;
    default: return 0;
    }
}

} // namespace

CPaletteEditDlg::CPaletteEditDlg(PaletteEditModel& model, QWidget* parent) : QDialog(parent), model_(model)
{
    setWindowTitle(qs(model.caption()));
    for (const DialogControl& c : model.controls())
        widgets_[c.id] = makeControl(c);

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addWidget(control(paledit::List), 1);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addWidget(control(paledit::Swatch));
    auto* gray = new QVBoxLayout;
    gray->addWidget(new QLabel(QStringLiteral("Grayness"), this));
    gray->addWidget(control(paledit::Grayness));
    gray->addWidget(new QLabel(QStringLiteral("H+"), this));
    gray->addWidget(control(paledit::HueModeCombo));
    gray->addStretch();
    swatchRow->addLayout(gray);
    left->addLayout(swatchRow);
    auto* weights = new QGroupBox(QStringLiteral("Luma weights"), this);
    auto* weightRow = new QHBoxLayout(weights);
    weightRow->addWidget(control(paledit::Weights));
    left->addWidget(weights);
    auto* buttons = new QGridLayout;
    const int buttonIds[] = {paledit::Revert, paledit::Apply, paledit::Load, paledit::Save, paledit::Cancel, paledit::Ok};
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(control(buttonIds[i]), i / 2, i % 2);
    left->addLayout(buttons);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    for (const GroupPlace& g : kGroups) {
        auto* box = g.captionControl ? controlAs<QGroupBox>(g.captionControl) : new QGroupBox(QString::fromLatin1(g.title), this);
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
    show();
}

// An edit of the model with its label and, where it has one, its up-down, as a row of layout.
void CPaletteEditDlg::addEdit(QGridLayout* layout, int id)
{
    const DialogControl& c = *model_.find(id);
    QWidget* label = sLabelOf(id) ? control(sLabelOf(id)) : new QLabel(qs(c.label), this);
    const int row = layout->rowCount();
    layout->addWidget(label, row, 0);
    layout->addWidget(control(id), row, 1);
    if (c.upDown) {
        auto* updown = new CUpDown(this);
        connect(updown, &CUpDown::stepped, this, [this, id](int delta) {
            model_.step(id, delta);
            show();
        });
        layout->addWidget(updown, row, 2);
    }
}

QWidget* CPaletteEditDlg::makeControl(const DialogControl& c)
{
    const int id = c.id;
    switch (c.kind) {
    case Kind::Edit:
    case Kind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(c.kind == Kind::ReadOnlyEdit);
        edit->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0.00000")) + 8);
        connect(edit, &QLineEdit::textChanged, this, [this, id](const QString& text) {
            if (showing_)
                return;
            model_.typeText(id, text.toStdString());
            show();
        });
        return edit;
    }
    case Kind::Combo: {
        auto* combo = new QComboBox(this);
        for (const std::string& item : c.items)
            combo->addItem(qs(item));
        connect(combo, &QComboBox::activated, this, [this, id](int index) {
            model_.choose(id, index);
            show();
        });
        return combo;
    }
    case Kind::List: {
        auto* list = new QTreeWidget(this);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSortingEnabled(false);
        QStringList headers;
        for (const std::string& h : c.items)
            headers << qs(h);
        list->setHeaderLabels(headers);
        list->header()->setSectionsMovable(true);
        for (int i = 0; i < int(c.items.size()); ++i)
            list->setColumnWidth(i, 48);
        list->setMinimumWidth(48 * int(c.items.size()) + 24);
        list->viewport()->installEventFilter(this);
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
            if (showing_)
                return;
            const QList<QTreeWidgetItem*> picked = list->selectedItems();
            model_.choose(paledit::List, picked.isEmpty() ? -1 : list->indexOfTopLevelItem(picked.front()));
            show();
        });
        return list;
    }
    case Kind::Swatch: {
        auto* swatch = new QLabel(this);
        swatch->setFixedSize(88, 70);
        return swatch;
    }
    case Kind::Button: {
        auto* button = new QPushButton(qs(c.label), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] {
            const DialogEnd end = model_.press(id);
            show();
            ended(end);
        });
        return button;
    }
    case Kind::Group: return new QGroupBox(this);
    default: return new QLabel(qs(c.text), this);
    }
}

QWidget* CPaletteEditDlg::control(int id) const
{
    const auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

void CPaletteEditDlg::show()
{
    showing_ = true;
    for (const DialogControl& c : model_.controls()) {
        QWidget* w = control(c.id);
        const QSignalBlocker block(w);
        w->setEnabled(c.enabled);
        switch (c.kind) {
        case Kind::Edit:
        case Kind::ReadOnlyEdit: {
            auto* edit = static_cast<QLineEdit*>(w);
            if (edit->text().toStdString() != c.text)
                edit->setText(qs(c.text));
            // A value out of its range is shown on light red.
            edit->setStyleSheet(c.highlighted ? QStringLiteral("background: rgb(255,192,192); color: black;") : QString());
            break;
        }
        case Kind::Combo: static_cast<QComboBox*>(w)->setCurrentIndex(c.selection); break;
        case Kind::List: showList(c); break;
        case Kind::Swatch:
            static_cast<QLabel*>(w)->setPixmap(filled(88, 70, c.colour));
            w->setVisible(c.visible);
            break;
        case Kind::Group: static_cast<QGroupBox*>(w)->setTitle(qs(c.text)); break;
        case Kind::Label: static_cast<QLabel*>(w)->setText(qs(c.text)); break;
        default: break;
        }
    }
    showing_ = false;
}

void CPaletteEditDlg::showList(const DialogControl& c)
{
    auto* list = static_cast<QTreeWidget*>(control(c.id));
    if (shownRows_ != c.rows) {
        list->clear();
        const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
        for (const auto& row : c.rows) {
            auto* item = new QTreeWidgetItem(list);
            for (int col = 0; col < int(row.size()); ++col)
                item->setText(col, qs(row[size_t(col)]));
            const auto channel = [&row](size_t i) { return std::clamp(std::atoi(row[i].c_str()), 0, 255); };
            item->setIcon(0, QIcon(filled(icon, icon, {channel(6), channel(7), channel(8)})));
        }
        shownRows_ = c.rows;
    }
    QTreeWidgetItem* selected = c.selection >= 0 ? list->topLevelItem(c.selection) : nullptr;
    if (selected != list->currentItem() || (selected && !selected->isSelected())) {
        list->clearSelection();
        if (selected) {
            list->setCurrentItem(selected);
            selected->setSelected(true);
        }
    }
}

void CPaletteEditDlg::ended(DialogEnd end)
{
    if (end == DialogEnd::Ok)
        accept();
    else if (end == DialogEnd::Cancelled)
        QDialog::reject();
}

bool CPaletteEditDlg::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = controlAs<QTreeWidget>(paledit::List);
    if (list && watched == list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!list->itemAt(press->position().toPoint())) {
            list->clearSelection();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape and the close box close at once, as "Cancel" does.
void CPaletteEditDlg::reject() { ended(model_.press(paledit::Cancel)); }

bool CPaletteEditDlg::edit(PaletteEditModel& model, QWidget* parent)
{
    CPaletteEditDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted;
}
