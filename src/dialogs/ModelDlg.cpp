#include "dialogs/ModelDlg.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/AboutDlg.h"
#include "dialogs/AdvancedDlg.h"
#include "dialogs/BigViewDlg.h"
#include "dialogs/PaletteEditDlg.h"
#include "dialogs/RasterImage.h"
#include "dialogs/RasterView.h"
#include "dialogs/SaveDlg.h"
#include "dialogs/UpDown.h"
#include "workspace/BigViewModel.h"

namespace {

using Kind = DialogControlKind;

QString qs(const std::string& s) { return QString::fromStdString(s); }

QPixmap filled(int w, int h, const Rgb& c)
{
    QPixmap p(w, h);
    p.fill(QColor(c.r, c.g, c.b));
    return p;
}

// The captions break their lines the Windows way; a widget shows them as lines.
QString shownCaption(const std::string& text)
{
    QString caption = qs(text);
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return caption;
}

bool endsTheDialog(int id) { return id == kDialogOk || id == kDialogCancel; }

} // namespace

CModelDlg::CModelDlg(DialogModel& model, ButtonRow buttons, QWidget* parent) : QDialog(parent), model_(model)
{
    setWindowTitle(qs(model.caption()));
    if (buttons == ButtonRow::Box) {
        for (const DialogControl& c : model.controls()) {
            if (c.kind != Kind::Button || !endsTheDialog(c.id))
                continue;
            if (!buttonBox_)
                buttonBox_ = new QDialogButtonBox(this);
            QPushButton* b = buttonBox_->addButton(c.id == kDialogOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            b->setText(qs(c.label));
            b->setObjectName(QString::number(c.id));
            connect(b, &QPushButton::clicked, this, [this, id = c.id] { act([this, id] { return model_.press(id); }); });
            widgets_[c.id] = b;
        }
    }
    for (const DialogControl& c : model.controls())
        if (!widgets_.count(c.id))
            widgets_[c.id] = makeControl(c);
}

// The widgets go while the model still holds: hiding the window takes the focus from its box,
// and the box that loses it tells the model; nothing after that.
CModelDlg::~CModelDlg()
{
    hide();
    closing_ = true;
}

QWidget* CModelDlg::control(int id) const
{
    const auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

CUpDown* CModelDlg::upDownOf(int id) const
{
    const auto it = upDowns_.find(id);
    return it == upDowns_.end() ? nullptr : it->second;
}

QWidget* CModelDlg::makeControl(const DialogControl& c)
{
    const int id = c.id;
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::Edit:
    case Kind::ReadOnlyEdit: w = makeEdit(c); break;
    case Kind::List: w = makeList(c); break;
    case Kind::Combo: {
        auto* combo = new QComboBox(this);
        for (const std::string& item : c.items)
            combo->addItem(qs(item));
        connect(combo, &QComboBox::activated, this,
                [this, id](int index) { act([this, id, index] { model_.choose(id, index); return DialogEnd::Open; }); });
        w = combo;
        break;
    }
    case Kind::Button: {
        auto* button = new QPushButton(qs(c.label), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { act([this, id] { return model_.press(id); }); });
        w = button;
        break;
    }
    case Kind::CheckBox: {
        auto* box = new QCheckBox(qs(c.label), this);
        connect(box, &QCheckBox::toggled, this,
                [this, id](bool on) { act([this, id, on] { model_.tick(id, on); return DialogEnd::Open; }); });
        w = box;
        break;
    }
    case Kind::Radio: {
        auto* radio = new QRadioButton(shownCaption(c.text.empty() ? c.label : c.text), this);
        if (!radios_) {
            radios_ = new QButtonGroup(this);
            radios_->setExclusive(true);
        }
        radios_->addButton(radio);
        connect(radio, &QRadioButton::clicked, this, [this, id] { act([this, id] { return model_.press(id); }); });
        w = radio;
        break;
    }
    case Kind::Slider: {
        auto* slider = new QSlider(Qt::Vertical, this);
        slider->setRange(c.range.low, c.range.high);
        // Position 0 at the top, and the keys move the thumb the way they point.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setMinimumHeight(128);
        connect(slider, &QSlider::valueChanged, this, [this, id](int position) {
            act([this, id, position] { model_.slide(id, position); return DialogEnd::Open; });
        });
        w = slider;
        break;
    }
    case Kind::Swatch: w = new QLabel(this); break;
    case Kind::Group: w = new QGroupBox(this); break;
    case Kind::Picture: {
        auto* view = new CRasterView(QSize(), this);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = view;
        break;
    }
    case Kind::Label: w = new QLabel(this); break;
    }
    w->setObjectName(QString::number(id));
    if (!c.label.empty())
        w->setAccessibleName(qs(c.label));
    return w;
}

QWidget* CModelDlg::makeEdit(const DialogControl& c)
{
    const int id = c.id;
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(c.kind == Kind::ReadOnlyEdit);
    if (c.digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, id](const QString& text) {
        act([this, id, t = text.toStdString()] {
            model_.typeText(id, t);
            return DialogEnd::Open;
        });
    });
    if (c.upDown) {
        auto* updown = new CUpDown(this);
        connect(updown, &CUpDown::stepped, this,
                [this, id](int delta) { act([this, id, delta] { model_.step(id, delta); return DialogEnd::Open; }); });
        upDowns_[id] = updown;
    }
    return edit;
}

QWidget* CModelDlg::makeList(const DialogControl& c)
{
    const int id = c.id;
    auto* list = new QTreeWidget(this);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSortingEnabled(false);
    QStringList headers;   // the items of a list are its column headers
    for (const std::string& h : c.items)
        headers << qs(h);
    list->setHeaderLabels(headers);
    list->header()->setSectionsMovable(true);
    for (int i = 0; i < int(c.items.size()); ++i)
        list->setColumnWidth(i, 48);
    list->setMinimumWidth(48 * int(c.items.size()) + 24);
    list->viewport()->installEventFilter(this);
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list, id] {
        const QList<QTreeWidgetItem*> picked = list->selectedItems();
        const int row = picked.isEmpty() ? -1 : list->indexOfTopLevelItem(picked.front());
        act([this, id, row] { model_.choose(id, row); return DialogEnd::Open; });
    });
    return list;
}

QLabel* CModelDlg::labelFor(int id)
{
    const DialogControl* c = model_.find(id);
    auto* label = new QLabel(c ? qs(c->label) : QString(), this);
    label->setBuddy(control(id));
    return label;
}

void CModelDlg::addLabelled(QGridLayout* grid, int row, int column, int id, QWidget* label,
                            Qt::Alignment labelAlignment)
{
    grid->addWidget(label ? label : labelFor(id), row, column, labelAlignment);
    grid->addWidget(control(id), row, column + 1);
    if (CUpDown* updown = upDownOf(id))
        grid->addWidget(updown, row, column + 2);
}

void CModelDlg::arrangeColumn()
{
    auto* column = new QVBoxLayout(this);
    std::vector<int> order = model_.placement();
    if (order.empty())
        for (const DialogControl& c : model_.controls())
            order.push_back(c.id);
    std::map<std::string, QVBoxLayout*> groups;
    for (int id : order) {
        const DialogControl* found = model_.find(id);
        if (!found || (buttonBox_ && endsTheDialog(id) && found->kind == Kind::Button))
            continue;
        const Kind kind = found->kind;   // the table may be built again below
        const std::string group = found->group;
        QVBoxLayout* into = column;
        if (!group.empty()) {
            QVBoxLayout*& box = groups[group];
            if (!box) {
                auto* frame = new QGroupBox(qs(group), this);
                box = new QVBoxLayout(frame);
                column->addWidget(frame);
            }
            into = box;
        }
        if (kind == Kind::Edit || kind == Kind::ReadOnlyEdit || kind == Kind::Combo) {
            auto* row = new QHBoxLayout;
            row->addWidget(labelFor(id));
            row->addWidget(control(id));
            into->addLayout(row);
        } else {
            into->addWidget(control(id));
        }
    }
    if (buttonBox_)
        column->addWidget(buttonBox_);
    column->setSizeConstraint(QLayout::SetFixedSize);
    start();
}

void CModelDlg::start()
{
    refresh();
    if (radios_ && radios_->checkedButton())
        radios_->checkedButton()->setFocus();
}

QString CModelDlg::textOf(const DialogControl& c) const { return qs(c.text); }

void CModelDlg::act(const std::function<DialogEnd()>& action)
{
    if (showing_ || closing_)
        return;
    const DialogEnd end = action();
    refresh();
    afterAction();
    ended(end);
}

void CModelDlg::refresh()
{
    showing_ = true;
    model_.makePictures();
    for (const DialogControl& c : model_.controls())
        if (QWidget* w = control(c.id))
            showControl(c, w);
    showing_ = false;
}

void CModelDlg::showControl(const DialogControl& c, QWidget* w)
{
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
    case Kind::Combo: {
        auto* combo = static_cast<QComboBox*>(w);
        if (combo->count() != int(c.items.size())) {
            combo->clear();
            for (const std::string& item : c.items)
                combo->addItem(qs(item));
        }
        combo->setCurrentIndex(c.selection);
        break;
    }
    case Kind::List: showList(c, static_cast<QTreeWidget*>(w)); break;
    case Kind::Swatch: static_cast<QLabel*>(w)->setPixmap(filled(w->width(), w->height(), c.colour)); break;
    case Kind::Button:
        // The highlighted button is the default one: Enter presses it while it is enabled.
        if (c.highlighted)
            static_cast<QPushButton*>(w)->setDefault(true);
        break;
    case Kind::CheckBox: static_cast<QAbstractButton*>(w)->setChecked(c.checked); break;
    case Kind::Radio: {
        auto* radio = static_cast<QAbstractButton*>(w);
        radio->setChecked(c.checked);
        const QString caption = shownCaption(c.text.empty() ? c.label : c.text);
        if (radio->text() != caption)
            radio->setText(caption);
        break;
    }
    case Kind::Slider:
        if (static_cast<QSlider*>(w)->value() != c.selection)
            static_cast<QSlider*>(w)->setValue(c.selection);
        break;
    case Kind::Group: static_cast<QGroupBox*>(w)->setTitle(textOf(c)); break;
    case Kind::Label: static_cast<QLabel*>(w)->setText(textOf(c)); break;
    case Kind::Picture:
        if (c.picture)
            static_cast<CRasterView*>(w)->setImage(rasterToImage(*c.picture));
        break;
    }
    if (w->toolTip() != qs(c.tooltip))
        w->setToolTip(qs(c.tooltip));
    if (w->isHidden() == c.visible)
        w->setVisible(c.visible);
}

void CModelDlg::showList(const DialogControl& c, QTreeWidget* list)
{
    std::vector<std::vector<std::string>>& shown = shownRows_[c.id];
    if (shown != c.rows) {
        list->clear();
        const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
        for (const auto& row : c.rows) {
            auto* item = new QTreeWidgetItem(list);
            for (int col = 0; col < int(row.size()); ++col)
                item->setText(col, qs(row[size_t(col)]));
            // A colour list's last three columns are the row's R, G and B.
            if (row.size() >= 3) {
                const auto channel = [&row](size_t i) { return std::clamp(std::atoi(row[i].c_str()), 0, 255); };
                const size_t n = row.size();
                item->setIcon(0, QIcon(filled(icon, icon, {channel(n - 3), channel(n - 2), channel(n - 1)})));
            }
        }
        shown = c.rows;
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

void CModelDlg::ended(DialogEnd end)
{
    if (end == DialogEnd::Ok)
        QDialog::accept();
    else if (end == DialogEnd::Cancelled)
        QDialog::reject();
}

void CModelDlg::accept()
{
    // A disabled OK ends nothing, as its button would not.
    if (const DialogControl* ok = model_.find(kDialogOk); ok && !ok->enabled)
        return;
    act([this] { return model_.press(kDialogOk); });
}

void CModelDlg::reject() { act([this] { return model_.press(kDialogCancel); }); }

bool CModelDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (!closing_ && event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            const int id = edit->objectName().toInt();
            act([this, id] { model_.leave(id); return DialogEnd::Open; });
        }
    // A click on the empty part of a list deselects.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* list = qobject_cast<QTreeWidget*>(watched ? watched->parent() : nullptr);
            list && watched == list->viewport()) {
            if (!list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                list->clearSelection();
                return true;
            }
        }
    return QDialog::eventFilter(watched, event);
}

std::unique_ptr<CModelDlg> CModelDlg::make(DialogModel& model, QWidget* parent)
{
    const std::string layout = model.layout();
    auto* bigView = dynamic_cast<BigViewDialog*>(&model);
    std::unique_ptr<CModelDlg> dialog;
    if (layout == "save")
        dialog = std::make_unique<CSaveDlg>(model, parent);
    else if (layout == "palette-edit")
        dialog = std::make_unique<CPaletteEditDlg>(model, parent);
    else if (layout == "advanced")
        dialog = std::make_unique<CAdvancedDlg>(model, parent);
    else if (layout == "big-view" && bigView)
        dialog = std::make_unique<CBigViewDlg>(*bigView, parent);
    else if (layout == "about")
        dialog = std::make_unique<CAboutDlg>(model, parent);
    else {
        dialog = std::make_unique<CModelDlg>(model, ButtonRow::Box, parent);
        dialog->arrangeColumn();
    }
    return dialog;
}

DialogEnd CModelDlg::run(DialogModel& model, QWidget* parent)
{
    return make(model, parent)->exec() == QDialog::Accepted ? DialogEnd::Ok : DialogEnd::Cancelled;
}
