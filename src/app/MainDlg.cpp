#include "app/MainDlg.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "dialogs/ClusterInfoDlg.h"
#include "dialogs/ModelDlg.h"
#include "dialogs/RasterImage.h"
#include "dialogs/RasterView.h"
#include "dialogs/UpDown.h"
#include "workspace/Workspace.h"

namespace {

// The size a view asks for; makeView lets it shrink to half, 160 x 120, before the scroll area has
// to step in.
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;

// The workspace's strings are taken as UTF-8, which is what fromStdString expects and toStdString
// gives back on the way in.
QString qs(const std::string& text) { return QString::fromStdString(text); }

// A line of text that takes the room the row leaves it and ends in "..." when that is too
// little, so that showing it never widens the window. The whole text is its tooltip.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Width 0 in both hints leaves the layout's stretch factors alone to decide the width; the
    // height still follows the font.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    // Replaces QLabel's own painting, so the text is shortened afresh for whatever width the label
    // has now, while text() keeps it whole. The tooltip is not set here: whoever sets the text
    // sets it too, as showProgress does.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

// Message texts use "\r\n" line ends.
QString messageText(const std::string& text)
{
    QString s = qs(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// MessageIcon::None leaves the switch and shares the return below it with any value the switch
// does not name.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Save: return QMessageBox::Save;
    case Answer::Discard: return QMessageBox::Discard;
    }
    return QMessageBox::Ok;
}

// An edit sized for a few characters.
void fitChars(QLineEdit* edit, int chars)
{
    // Measured in the edit's own font, with 16 pixels for the frame and margins: at 8 pixels a
    // digit, 4 characters give 4 * 8 + 16 = 48. The width is fixed, so the layout neither grows
    // nor squeezes the edit.
    const QFontMetrics fm(edit->font());
    edit->setFixedWidth(fm.horizontalAdvance(QLatin1Char('0')) * chars + 16);
}

// A button that asks for the style's width but can be squeezed down to its text.
void letShrink(QPushButton* button)
{
    // An explicit minimum width takes the place of the style's larger one in the layout, while the
    // size hint stays as it was. The margin and frame count once for each side: a 40 pixel text
    // with a margin of 6 and a frame of 1 gives 40 + 2 * 7 = 54.
    const QStyle* style = button->style();
    const int frame = style->pixelMetric(QStyle::PM_ButtonMargin) + style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The '&' marks the shortcut letter and takes no width of its own, so it is left out of the
    // measure. text() returns a copy, so the button keeps its '&'.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) +
                            2 * frame);
}

bool isEdit(ControlKind kind)
{
    return isTypedEdit(kind) || kind == ControlKind::ReadOnlyEdit;
}

// The picture of a view: asks for the size of the largest view and gives way down to half of it
// on a small screen, the picture centred in it.
QLabel* makeView(QWidget* parent)
{
    auto* view = new CRasterView(QSize(kViewWidth, kViewHeight), parent);
    view->setMinimumSize(kViewWidth / 2, kViewHeight / 2);
    view->setZoom(0);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setAlignment(Qt::AlignCenter);
    view->setFrameShape(QFrame::NoFrame);
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, QColor(48, 48, 52));
    view->setPalette(p);
    return view;
}

} // namespace

// Gives the screen's size in millimetres and in pixels, the two values from which a pixel's shape
// can be worked out. Without a screen the result is a MonitorInfo as it is first made.
MonitorInfo CMainDlg::measure(const QScreen* screen)
{
    MonitorInfo m;
    if (!screen)
        return m;
    const QSizeF mm = screen->physicalSize();
    const QSize px = screen->size();
    m.mmWidth = qRound(mm.width());
    m.mmHeight = qRound(mm.height());
    m.pxWidth = px.width();
    m.pxHeight = px.height();
    return m;
}

CMainDlg::CMainDlg(QWidget* parent) : CMainDlg(measure(QGuiApplication::primaryScreen()), parent) {}

CMainDlg::CMainDlg(const MonitorInfo& monitor, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(kAppTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // A picture dropped anywhere on the window (the source view too) is imported.
    setAcceptDrops(true);
    createControls();
    arrange();
    clusterInfo_ = new CClusterInfoDlg(this);

    ws_ = std::make_unique<Workspace>(static_cast<UserInterface&>(*this), &decoder_);
    ws_->initialise(monitor);
    createMenus();
    for (const ControlSpec& def : controlTable())
        refresh(def.id);
    titleChanged();
    controls_.at(ctl::File)->setFocus();
}

CMainDlg::~CMainDlg()
{
    // The edits stop reporting to the workspace before it goes.
    for (const auto& [id, widget] : controls_)
        widget->removeEventFilter(this);
    // quit has normally closed the workspace already; this covers a window destroyed without being
    // closed. The workspace goes before the child widgets, which the base class deletes after this
    // body, so its last calls still find them.
    if (!closed_ && ws_)
        ws_->close();
    ws_.reset();
}

// Null for an id that has no widget. The layout code passes ids of the table and uses the result
// unchecked, so an id removed from the table must leave the layout as well.
QWidget* CMainDlg::control(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Null for controls that got no separate label, such as buttons and check boxes, which carry their
// text themselves; refresh depends on this to skip them.
QLabel* CMainDlg::labelOf(int id) const
{
    auto it = labels_.find(id);
    return it == labels_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Widgets

void CMainDlg::createControls()
{
    // Created in table order, which is also the order of the Tab key.
    for (const ControlSpec& def : controlTable()) {
        // Every widget starts as a child of the window, in creation order; the layouts later move
        // it into its group box without changing its place in the Tab order.
        QWidget* w = createControl(def);
        // The id becomes part of the object name, so an id of 12 can be found as "control12".
        w->setObjectName(QStringLiteral("control%1").arg(def.id));
        controls_[def.id] = w;
        if ((isEdit(def.kind) || def.kind == ControlKind::DropList) && def.label[0] != '\0') {
            auto* label = new QLabel(QString::fromUtf8(def.label), this);
            // The buddy lets the label's '&' letter move the focus to the control.
            label->setBuddy(w);
            labels_[def.id] = label;
        }
    }
    // The entry the system menu of the window would carry.
    about_ = new QPushButton(QStringLiteral("&About Pictavorn..."), this);
    // Buttons in a dialog are auto-default unless told otherwise, and then Enter presses whichever
    // has the focus. Turning it off leaves Enter to the one default button.
    about_->setAutoDefault(false);
    connect(about_, &QPushButton::clicked, this, [this] { ws_->about(); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { ws_->about(); });

    // Shown while a long command runs; Cancel asks it to stop at its next step.
    progressRow_ = new QWidget(this);
    progressBar_ = new QProgressBar(progressRow_);
    progressBar_->setTextVisible(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), progressRow_);
    cancel_->setAutoDefault(false);
    // A click on Cancel must not take the focus from an edit: the focus-out would reach
    // eventFilter and call leaveControl in the middle of the command.
    cancel_->setFocusPolicy(Qt::NoFocus);
    // Only raises the flag. The command goes on until its next call of progress, which returns
    // false and clears the flag.
    connect(cancel_, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    progressNote_ = new ElidedLabel(progressRow_);
    auto* row = new QHBoxLayout(progressRow_);
    row->setContentsMargins(0, 0, 0, 0);
    progressBar_->setMaximumWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')) * 14);
    row->addWidget(progressBar_, 1);
    row->addWidget(cancel_);
    // Hidden stretch 3 against the bar's 1: the note gets the larger part of the row, and as an
    // ElidedLabel it can shrink to nothing without pushing the window wider.
    row->addWidget(progressNote_, 3);
    // The row is shown by showProgress alone and hidden again when the outermost pressButton
    // returns.
    progressRow_->hide();
}

QWidget* CMainDlg::createControl(const ControlSpec& def)
{
    const int id = def.id;
    const QString label = QString::fromUtf8(def.label);
    switch (def.kind) {
    case ControlKind::Edit:
    case ControlKind::DigitsEdit:
    case ControlKind::IntegerEdit:
    case ControlKind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(this);
        // A file dropped on an edit is imported as anywhere else on the window, not typed in.
        edit->setAcceptDrops(false);
        if (def.kind == ControlKind::ReadOnlyEdit) {
            edit->setReadOnly(true);
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            edit->setPalette(p);
        } else {
            if (const char* pattern = acceptedPattern(def.kind))
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), edit));
            connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
                ws_->typeText(id, text.toStdString());
            });
        }
        edit->installEventFilter(this);
        return edit;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(label, this);
        button->setAutoDefault(false);
        if (def.kind == ControlKind::DefaultButton)
            button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this, id] { pressButton(id); });
        return button;
    }
    case ControlKind::DropList: {
        auto* combo = new QComboBox(this);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(combo, &QComboBox::activated, this, [this, id](int index) { ws_->chooseItem(id, index); });
        return combo;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(label, this);
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { ws_->setChecked(id, on); });
        return box;
    }
    case ControlKind::ListView: {
        auto* list = new QTreeWidget(this);
        list->setColumnCount(2);
        list->setHeaderLabels({QStringLiteral("Cluster"), QStringLiteral("# matches")});
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setAllColumnsShowFocus(true);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->header()->setSectionsMovable(true);
        list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list->header()->setStretchLastSection(true);
        // 48 and 72 pixels, or wider where the font needs it to show the headers whole.
        const QFontMetrics fm(list->header()->font());
        const int pad = fm.horizontalAdvance(QLatin1Char('0')) * 2;
        list->setColumnWidth(0, std::max(48, fm.horizontalAdvance(QStringLiteral("Cluster")) + pad));
        list->setColumnWidth(1, std::max(72, fm.horizontalAdvance(QStringLiteral("# matches")) + pad));
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CMainDlg::listSelectionChanged);
        return list;
    }
    case ControlKind::Picture: {
        QLabel* view = makeView(this);
        if (id == ctl::WorkPicture)
            view->installEventFilter(this);   // a click on it reports a cell
        connect(static_cast<CRasterView*>(view), &CRasterView::zoomStepped, this, [this, view](int step) {
            ws_->zoomBy(step, static_cast<CRasterView*>(view)->shownFactor());
        });
        return view;
    }
    case ControlKind::Spin: {
        auto* spin = new CUpDown(this);
        connect(spin, &CUpDown::stepped, this, [this, id](int delta) { stepSpin(id, delta); });
        return spin;
    }
    }
    return new QWidget(this);
}

// Needs all widgets from createControls. It sets widths and builds the group boxes; each control
// is placed by id, so one added to the table also has to be added to a layout here or it stays at
// the window's corner.
void CMainDlg::arrange()
{
    for (int id : {ctl::CellX, ctl::CellY, ctl::WorkCellX, ctl::WorkCellY, ctl::StrengthY, ctl::StrengthU,
                   ctl::StrengthV, ctl::PerCell, ctl::NewClusters, ctl::Max, ctl::OldCount})
        fitChars(controlAs<QLineEdit>(id), 4);
    for (int id : {ctl::OutPixel, ctl::Width, ctl::Height, ctl::YourPixel})
        fitChars(controlAs<QLineEdit>(id), 6);
    // Buttons keep the style's width where there is room and give way to their text where there is none.
    for (const ControlSpec& def : controlTable())
        if (auto* button = controlAs<QPushButton>(def.id))
            letShrink(button);
    // The About button is not in the control table, so the loop above misses it.
    letShrink(about_);

    auto* middle = new QVBoxLayout;
    middle->addWidget(arrangeColour());
    middle->addWidget(arrangeWork(), 1);
    middle->addWidget(arrangeWavelet());

    // A child of the window from the start: the boxes move into it without leaving the window,
    // so the Tab key keeps the table's order.
    auto* content = new QWidget(this);
    auto* top = new QGridLayout(content);
    top->addWidget(arrangeSource(), 0, 0);
    top->addLayout(middle, 0, 1);
    top->addWidget(arrangeClusters(), 0, 2);
    top->addLayout(arrangeBottom(), 1, 0, 1, 3);
    // The views take what the window gains.
    top->setColumnStretch(0, 1);
    top->setColumnStretch(1, 1);
    top->setRowStretch(0, 1);

    // A screen too small for every control scrolls the window's contents instead of cutting them off.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The contents grow with the window as if there were no scroll area; scroll bars come only
    // when the window is smaller than the contents' minimum.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    // Open with the views at their full size; the first show fits that to the screen.
    resize(content->sizeHint());
}

QSize CMainDlg::contentsMinimumSize() const
{
    // The menu bar sits above the controls.
    const int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
    return scroll_->widget()->minimumSizeHint() + QSize(0, menu);
}

// Source: the picture file, the settings of the next import and the source picture.
QGroupBox* CMainDlg::arrangeSource()
{
    auto* source = new QGroupBox(QStringLiteral("Source"), this);
    auto* sg = new QGridLayout(source);
    // As wide as the settings rows below it.
    controlAs<QLineEdit>(ctl::File)->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')) * 18);
    auto* file = new QHBoxLayout;
    file->addWidget(labelOf(ctl::File));
    file->addWidget(control(ctl::File), 1);
    file->addWidget(control(ctl::Browse));
    file->addWidget(control(ctl::Open));
    file->addWidget(control(ctl::Import));
    file->addWidget(control(ctl::Advanced));
    sg->addLayout(file, 0, 0, 1, 7);

    // Two rows of labelled edits, one label and edit pair per two grid columns.
    const int settings[2][3] = {{ctl::CellX, ctl::CellY, ctl::OutPixel}, {ctl::Width, ctl::Height, ctl::YourPixel}};
    for (int row = 0; row < 2; ++row)
        for (int pair = 0; pair < 3; ++pair) {
            sg->addWidget(labelOf(settings[row][pair]), row + 1, 2 * pair, Qt::AlignRight);
            sg->addWidget(control(settings[row][pair]), row + 1, 2 * pair + 1);
        }

    controlAs<QLineEdit>(ctl::Scale)->setMinimumWidth(
        QFontMetrics(font()).horizontalAdvance(QStringLiteral("0.000 (000 x 000)")) + 16);
    auto* scale = new QHBoxLayout;
    scale->addWidget(labelOf(ctl::Scale));
    scale->addWidget(control(ctl::Scale), 1);
    scale->addWidget(control(ctl::Exchange));
    scale->addWidget(labelOf(ctl::Target));
    scale->addWidget(control(ctl::Target));
    sg->addLayout(scale, 3, 0, 1, 7);
    // The view's own row sits on the picture, as the work filter does on the work picture.
    auto* filter = new QHBoxLayout;
    filter->addWidget(labelOf(ctl::FilterSource));
    filter->addWidget(control(ctl::FilterSource), 1);
    sg->addLayout(filter, 4, 0, 1, 7);
    sg->addWidget(control(ctl::SourcePicture), 5, 0, 1, 7);
    sg->setRowStretch(5, 1);
    sg->setColumnStretch(6, 1);
    return source;
}

// Colour: the chip, the dither strengths and the colour limit.
QGroupBox* CMainDlg::arrangeColour()
{
    auto* colour = new QGroupBox(QStringLiteral("Colour"), this);
    auto* cg = new QGridLayout(colour);
    auto* chip = new QHBoxLayout;
    chip->addWidget(control(ctl::Dither));
    chip->addWidget(control(ctl::Chip), 1);
    chip->addWidget(control(ctl::EditPalette));
    chip->addWidget(labelOf(ctl::Background));
    chip->addWidget(control(ctl::Background));
    // The two lists of the line-by-line modes take little room: their items are short words.
    for (int id : {ctl::LineMode, ctl::FliBug})
        if (auto* combo = controlAs<QComboBox>(id)) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(4);
        }
    control(ctl::FliBug)->setToolTip(QStringLiteral("FLI and AFLI: the three leftmost columns, which show no colours "
                                                    "of their own: blank, used, or blank on both sides"));
    cg->addLayout(chip, 0, 0, 1, 8);
    control(ctl::Chip)->setToolTip(QStringLiteral("Video chip"));

    int column = 0;
    for (int id : {ctl::StrengthY, ctl::StrengthU, ctl::StrengthV}) {
        control(id)->setToolTip(QStringLiteral("Dither strength in percent"));
        cg->addWidget(labelOf(id), 1, column++, Qt::AlignRight);
        // The edit with its up-down arrows side by side.
        auto* withSpin = new QHBoxLayout;
        withSpin->setSpacing(0);
        withSpin->addWidget(control(id));
        withSpin->addWidget(control(findControl(id)->buddy));
        cg->addLayout(withSpin, 1, column++);
    }
    control(ctl::Dithering)->setToolTip(QStringLiteral("How Color places each cell's colours: error diffusion, a regular "
                                                       "pattern, or each pixel the nearest"));
    cg->addWidget(labelOf(ctl::Dithering), 1, column++, Qt::AlignRight);
    cg->addWidget(control(ctl::Dithering), 1, column++);

    auto* limit = new QHBoxLayout;
    limit->addWidget(control(ctl::Color));
    limit->addWidget(control(ctl::BestColour));
    control(ctl::BestColour)->setToolTip(QStringLiteral("Color searches each cell's colours against the picture as the eye "
                                                        "sees it (slower, closer)"));
    limit->addStretch(1);
    limit->addWidget(labelOf(ctl::PerCell));
    limit->addWidget(control(ctl::PerCell));
    limit->addWidget(labelOf(ctl::LineMode));
    limit->addWidget(control(ctl::LineMode));
    control(ctl::LineMode)->setToolTip(QStringLiteral("The colours each pixel row of a character may take: the cell's "
                                                      "own, FLI or AFLI (sets the chip, cells and colours)"));
    limit->addWidget(labelOf(ctl::FliBug));
    limit->addWidget(control(ctl::FliBug));
    cg->addLayout(limit, 2, 0, 1, 8);
    return colour;
}

// Work: the work cell size, New / Copy, the work filter and the work picture.
QGroupBox* CMainDlg::arrangeWork()
{
    auto* work = new QGroupBox(QStringLiteral("Work"), this);
    auto* wg = new QGridLayout(work);
    wg->addWidget(labelOf(ctl::WorkCellX), 0, 0, Qt::AlignRight);
    wg->addWidget(control(ctl::WorkCellX), 0, 1);
    wg->addWidget(labelOf(ctl::WorkCellY), 0, 2, Qt::AlignRight);
    wg->addWidget(control(ctl::WorkCellY), 0, 3);
    wg->addWidget(control(ctl::New), 0, 4);
    wg->addWidget(control(ctl::Copy), 0, 5);

    auto* filter = new QHBoxLayout;
    filter->addWidget(labelOf(ctl::FilterWork));
    filter->addWidget(control(ctl::FilterWork), 1);
    filter->addWidget(control(ctl::Big));
    wg->addLayout(filter, 1, 0, 1, 6);

    wg->addWidget(control(ctl::WorkPicture), 2, 0, 1, 6);
    wg->setRowStretch(2, 1);
    return work;
}

// Clusters: the list, the cluster commands, the font, Make / Fast.
QGroupBox* CMainDlg::arrangeClusters()
{
    auto* clusters = new QGroupBox(QStringLiteral("Clusters"), this);
    auto* kg = new QGridLayout(clusters);
    kg->addWidget(control(ctl::SelectAllInList), 0, 0, 1, 2);
    kg->addWidget(control(ctl::ClearList), 0, 2, 1, 2);
    QWidget* list = control(ctl::ClusterList);
    // Five text lines as the least height keep the list usable on a small screen; it takes all the
    // spare height of the box through the row stretch.
    list->setMinimumHeight(QFontMetrics(font()).lineSpacing() * 5);
    kg->addWidget(list, 1, 0, 1, 4);
    kg->setRowStretch(1, 1);

    auto* shows = new QHBoxLayout;
    shows->addWidget(labelOf(ctl::ItemShows));
    shows->addWidget(control(ctl::ItemShows), 1);
    kg->addLayout(shows, 2, 0, 1, 4);

    kg->addWidget(control(ctl::FindExtreme), 3, 0, 1, 2);
    kg->addWidget(control(ctl::FindCenter), 3, 2, 1, 2);
    kg->addWidget(control(ctl::PreCenter), 4, 0, 1, 2);
    kg->addWidget(control(ctl::MatchAll), 4, 2, 1, 2);

    auto* split = new QHBoxLayout;
    split->addWidget(control(ctl::Split), 1);
    split->addSpacing(6);
    split->addWidget(labelOf(ctl::NewClusters));
    split->addWidget(control(ctl::NewClusters));
    split->addSpacing(6);
    split->addWidget(labelOf(ctl::Max));
    split->addWidget(control(ctl::Max));
    kg->addLayout(split, 5, 0, 1, 4);
    control(ctl::NewClusters)->setToolTip(QStringLiteral("Clusters to add; -1 for automatic"));
    control(ctl::Max)->setToolTip(QStringLiteral("Most clusters in the font"));

    kg->addWidget(arrangeFont(clusters), 6, 0, 1, 4);

    auto* make = new QHBoxLayout;
    make->addWidget(control(ctl::Make), 1);
    make->addWidget(control(ctl::Fast), 1);
    make->addWidget(control(ctl::AndDither));
    kg->addLayout(make, 7, 0, 1, 4);
    return clusters;
}

// Font, inside the cluster box: view, build, save, clear and the old font.
QGroupBox* CMainDlg::arrangeFont(QWidget* clusters)
{
    auto* font = new QGroupBox(QStringLiteral("Font"), clusters);
    auto* fg = new QGridLayout(font);
    fg->addWidget(control(ctl::ViewFont), 0, 0, 1, 2);
    fg->addWidget(control(ctl::BuildImage), 0, 2, 1, 2);
    fg->addWidget(control(ctl::SaveFont), 1, 0);
    fg->addWidget(control(ctl::ClearFont), 1, 1);
    fg->addWidget(control(ctl::Old), 1, 2);
    fg->addWidget(control(ctl::OldCount), 1, 3);
    control(ctl::OldCount)->setToolTip(QStringLiteral("Characters in the old font"));
    fg->addWidget(control(ctl::Fixed), 1, 4);
    control(ctl::Fixed)->setToolTip(QStringLiteral("Old loads a character set file, Match All matches against it "
                                                   "and colours each cell, Save writes the screen"));
    return font;
}

QGroupBox* CMainDlg::arrangeWavelet()
{
    auto* wavelet = new QGroupBox(QStringLiteral("Wavelet"), this);
    auto* vg = new QHBoxLayout(wavelet);
    vg->addWidget(labelOf(ctl::WaveletType));
    vg->addWidget(control(ctl::WaveletType), 1);
    vg->addWidget(control(ctl::Apply));
    return wavelet;
}

// Bottom row: Quick Info, the selection settings, Error Info and Save As.
QHBoxLayout* CMainDlg::arrangeBottom()
{
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(labelOf(ctl::QuickInfo));
    bottom->addWidget(control(ctl::QuickInfo), 1);
    // While it shows, the progress row takes most of what Quick Info had.
    bottom->addWidget(progressRow_, 3);
    bottom->addSpacing(8);
    bottom->addWidget(labelOf(ctl::SelectArea));
    bottom->addWidget(control(ctl::SelectArea));
    bottom->addWidget(labelOf(ctl::SelectShow));
    bottom->addWidget(control(ctl::SelectShow));
    bottom->addSpacing(8);
    bottom->addWidget(control(ctl::ErrorInfo));
    bottom->addWidget(control(ctl::SaveAs));
    bottom->addSpacing(8);
    bottom->addWidget(about_);
    control(ctl::QuickInfo)->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')) * 16);
    return bottom;
}

// ---------------------------------------------------------------------------------------------
// Events

bool CMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    // An edit takes Ctrl+Z and Ctrl+Shift+Z while it has typing to take back; else they undo
    // and redo the work, wherever the focus is.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        if (edit && ((undo_ && undo_->shortcuts().contains(pressed) && !edit->isUndoAvailable()) ||
                     (redo_ && redo_->shortcuts().contains(pressed) && !edit->isRedoAvailable()))) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == control(ctl::WorkPicture)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && ws_)
            workPictureReleased(mouse->position().toPoint());
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::KeyPress) {
        for (const auto& [id, widget] : controls_) {
            if (widget != watched)
                continue;
            if (event->type() == QEvent::FocusOut) {
                // A context menu over the edit does not leave it.
                if (ws_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                    ws_->leaveControl(id);
                break;
            }
            // Up and Down in an edit with arrows step it as the arrows do.
            const ControlSpec* def = findControl(id);
            const auto* key = static_cast<QKeyEvent*>(event);
            if (def && def->buddy && isEdit(def->kind) && key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                stepSpin(def->buddy, key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The picture as shown stands for the picture control: the point is taken from its top left.
void CMainDlg::workPictureReleased(const QPoint& at)
{
    const QRect picture = controlAs<CRasterView>(ctl::WorkPicture)->pictureRect();
    ws_->clusters().clickWorkPicture(at.x() - picture.left(), at.y() - picture.top(), picture.width(), picture.height());
}

// Deselections first, as the list reports a click that moves the selection.
void CMainDlg::listSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!ws_)
        return;
    for (const auto& [range, on] : {std::pair{deselected, false}, std::pair{selected, true}})
        for (const QModelIndex& index : range.indexes())
            if (index.column() == 0)
                ws_->clusters().clusterRowSelected(index.data(Qt::UserRole).toInt(), on);
}

// Moves the number in the edit beside a spin by delta, within the spin's range. With a range of 0
// to 100, 98 stepped by 5 becomes 100, and a typed 150 stepped by -1 becomes 100 as well.
void CMainDlg::stepSpin(int spinId, int delta)
{
    const ControlSpec* def = findControl(spinId);
    if (!def || !def->buddy)
        return;
    const int editId = def->buddy;
    const ControlState& range = ws_->control(spinId);
    // The range may be given with its ends the other way round, while std::clamp requires the
    // lower bound first.
    const int lo = std::min(range.rangeMin, range.rangeMax);
    const int hi = std::max(range.rangeMin, range.rangeMax);
    const int value = ws_->controlInt(editId);
    const int next = std::clamp(value + delta, lo, hi);
    // At the end of the range nothing changes, so the workspace is not told of an edit that did
    // not happen.
    if (next == value)
        return;
    // As if the number had been typed into the edit and the edit left.
    ws_->setControlText(editId, std::to_string(next));
    ws_->leaveControl(editId);
}

// Both Escape and the window's close button arrive here, the latter through QDialog::closeEvent.
// This is the path that asks about unsaved work; quit does not ask.
void CMainDlg::reject()
{
    // A command under way finishes first; closing then is the person's next step.
    if (inProgress_)
        return;
    // Escape is easily pressed to dismiss something: work not yet saved is not lost by it.
    if (!closed_ && !ws_->confirmClose())
        return;
    quit();
}

void CMainDlg::quit()
{
    if (inProgress_)
        return;
    if (!closed_) {
        closed_ = true;
        storeSettings();
        ws_->close();
    }
    clusterInfo_->hide();
    QDialog::reject();
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    if (inProgress_) {
        event->ignore();
        return;
    }
    // QDialog calls reject for a visible dialog and ignores the event if the dialog is still
    // visible afterwards, so answering no to the question keeps the window open.
    QDialog::closeEvent(event);
}

// What the window can import: a file of the local file system.
static QString droppedFile(const QMimeData* data)
{
    // An empty string stands for "nothing to import". Exactly one local file counts: two files at
    // once, or a web address, give the empty string.
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

void CMainDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // An event that is not accepted here makes the cursor show that the drop is refused, and no
    // dropEvent follows.
    if (!inProgress_ && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainDlg::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    // Tested again, since a command may have begun while the picture was being dragged over the
    // window.
    if (inProgress_ || path.isEmpty())
        return;
    event->acceptProposedAction();
    // Imported once the drop is over, so that a message of the import does not hold up the
    // program the file came from.
    QTimer::singleShot(0, this, [this, path] {
        // The timer fires from the event loop, by which time a command may be pumping events or
        // the window may have been closed.
        if (inProgress_ || closed_)
            return;
        ws_->setControlText(ctl::File, path.toStdString());
        pressButton(ctl::Import);
    });
}

void CMainDlg::pressButton(int id)
{
    const int outer = runningCommand_;
    if (outer == 0) {
        runningCommand_ = id;
        commandClock_.start();
        // Work known to be long shows its row before it starts, so the window never looks stuck.
        if (ws_->available(id) && ws_->longWork(id))
            showProgress(0, 0);
    }
    ws_->press(id);
    if (outer == 0) {
        runningCommand_ = 0;
        hideProgress();
    }
}

void CMainDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The screen and its signal belong to the native window, which exists only once the dialog is
    // shown. A later show must not connect a second time, or each change would be reported twice.
    if (screenHooked_ || !windowHandle())
        return;
    screenHooked_ = true;
    if (const QScreen* screen = windowHandle()->screen()) {
        // What the title bar and borders add. On a screen with 1024 x 768 free and a frame of 2 x
        // 30, the contents are held to 1022 x 738, so that the whole window fits.
        const QSize frame = frameGeometry().size() - size();
        resize(size().boundedTo(screen->availableGeometry().size() - frame));
    }
    // Follows changes of resolution on the present screen; the connection below follows moves to
    // another one. Both end in displayChanged.
    watchScreen(windowHandle()->screen());
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
        watchScreen(screen);
        if (screen)
            ws_->displayChanged(measure(screen));
    });
}

void CMainDlg::watchScreen(QScreen* screen)
{
    if (screen == watchedScreen_)
        return;
    // Drops the connection to the screen left behind, whose changes no longer concern the window.
    // On the first call there is none, and disconnecting an empty connection does nothing.
    disconnect(screenConnection_);
    watchedScreen_ = screen;
    if (screen)
        screenConnection_ = connect(screen, &QScreen::geometryChanged, this,
                                    [this, screen] { ws_->displayChanged(measure(screen)); });
}

// ---------------------------------------------------------------------------------------------
// What the workspace tells the window

void CMainDlg::refresh(int id)
{
    QWidget* widget = control(id);
    const ControlSpec* def = findControl(id);
    if (!widget || !def)
        return;
    const ControlState& state = ws_->control(id);
    const QSignalBlocker block(widget);
    switch (def->kind) {
    case ControlKind::Edit:
    case ControlKind::DigitsEdit:
    case ControlKind::IntegerEdit:
    case ControlKind::ReadOnlyEdit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        QString text = qs(state.text);
        if (id == ctl::QuickInfo) {
            // One line: report lines run on.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
            text.replace(QLatin1Char('\n'), QStringLiteral("  "));
        }
        if (edit->text() != text) {
            edit->setText(text);
            if (def->kind == ControlKind::ReadOnlyEdit)
                edit->setCursorPosition(0);
        }
        break;
    }
    case ControlKind::DropList: {
        auto* combo = static_cast<QComboBox*>(widget);
        bool same = combo->count() == int(state.items.size());
        for (int i = 0; same && i < combo->count(); ++i)
            same = combo->itemText(i) == qs(state.items[size_t(i)]);
        if (!same) {
            combo->clear();
            for (const std::string& item : state.items)
                combo->addItem(qs(item));
        }
        combo->setCurrentIndex(state.selection >= 0 && state.selection < combo->count() ? state.selection : -1);
        break;
    }
    case ControlKind::CheckBox: static_cast<QCheckBox*>(widget)->setChecked(state.checked); break;
    default: break;
    }
    widget->setEnabled(state.enabled);
    if (def->kind == ControlKind::Button || def->kind == ControlKind::DefaultButton)
        widget->setToolTip(ws_->available(id) ? QString() : QStringLiteral("Not available yet"));
    if (QLabel* label = labelOf(id))
        label->setEnabled(state.enabled);
}

void CMainDlg::controlChanged(int id) { refresh(id); }

void CMainDlg::showView(ViewId view, const Raster& raster)
{
    auto* label = qobject_cast<CRasterView*>(control(view == ViewId::Source ? ctl::SourcePicture : ctl::WorkPicture));
    if (!label)
        return;
    label->setImage(rasterToImage(raster));
    // Paints at once and does not wait for the event loop, which may not run for a while when a
    // command shows steps of its work.
    label->repaint();
}

void CMainDlg::clusterListChanged()
{
    auto* list = qobject_cast<QTreeWidget*>(control(ctl::ClusterList));
    if (!list)
        return;
    // The list shows the workspace's rows; its own changes are not reported back.
    const QSignalBlocker block(list);
    // The selection model is an object of its own with its own signals. Left unblocked, each
    // setSelected below would call listSelectionChanged and report the workspace's own selection
    // back to it.
    const QSignalBlocker blockSelection(list->selectionModel());
    const std::vector<ClusterListRow>& rows = ws_->window().clusterListRows();
    bool same = list->topLevelItemCount() == int(rows.size());
    // Rows are the same when their cluster numbers match in order. The items are then kept, and
    // with them the scroll position; only the match counts and the selection are renewed.
    for (int i = 0; same && i < int(rows.size()); ++i)
        same = list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == rows[size_t(i)].cluster;
    if (!same) {
        list->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(rows.size()));
        for (const ClusterListRow& row : rows) {
            auto* item = new QTreeWidgetItem({QString::number(row.cluster), QString()});
            // The number kept as data is what listSelectionChanged and the comparison above read,
            // so neither has to parse the shown text.
            item->setData(0, Qt::UserRole, row.cluster);
            items.append(item);
        }
        // Added in one go, which spares the view a layout for each row. It has to come before the
        // loop below, since an item can be selected only once it is in the list.
        list->addTopLevelItems(items);
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        item->setText(1, QString::number(rows[size_t(i)].matches));
        item->setSelected(rows[size_t(i)].selected);
    }
    // With the selection model blocked the view hears nothing of the new selection, so the repaint
    // is asked for by hand.
    list->viewport()->update();
}

void CMainDlg::setClusterWindowVisible(bool visible)
{
    if (!clusterInfo_)
        return;
    if (visible)
        clusterInfo_->show();
    else
        clusterInfo_->hide();
}

void CMainDlg::setClusterReport(const std::string& caption, const std::string& text)
{
    if (clusterInfo_)
        clusterInfo_->setReport(qs(caption), qs(text));
}

void CMainDlg::showMessage(const std::string& text, const std::string& caption, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), qs(caption), messageText(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    repaintUnderway();
}

void CMainDlg::present(const CommandResult& result)
{
    for (const std::string& text : result.words())
        showMessage(text, result.captionOr(kAppTitle), result.icon);
}

Answer CMainDlg::ask(const std::string& text, const std::string& caption, Buttons buttons, MessageIcon icon,
                     Answer defaultAnswer)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::SaveDiscardCancel: set = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel; break;
    }
    QMessageBox box(boxIcon(icon), qs(caption), messageText(text), set, this);
    box.setTextFormat(Qt::PlainText);
    if (set.testFlag(standardButton(defaultAnswer)))
        box.setDefaultButton(standardButton(defaultAnswer));
    const int chosen = box.exec();
    repaintUnderway();
    switch (chosen) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Save: return Answer::Save;
    case QMessageBox::Discard: return Answer::Discard;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // Closed without a button: the box's way out.
    if (set.testFlag(QMessageBox::Cancel))
        return Answer::Cancel;
    if (set.testFlag(QMessageBox::No))
        return Answer::No;
    return Answer::Ok;
}

bool CMainDlg::chooseFile(const FileDialogRequest& request, std::string& path)
{
    QFileDialog dialog(this, qs(request.caption));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = qs(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::clamp(request.filterIndex, 0, int(filters.size()) - 1)));
    }
    // A name typed without an extension takes the one of the filter shown ("Runnable program
    // (*.prg)" beside "All files (*)" too), else the default one.
    dialog.setDefaultSuffix(qs(request.defaultExtension));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, fallback = qs(request.defaultExtension)](const QString& filter) {
                const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
                dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : fallback);
            });
    if (!request.initialPath.empty()) {
        const QFileInfo info(qs(request.initialPath));
        if (info.isDir()) {
            dialog.setDirectory(info.absoluteFilePath());
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    path = chosen.first().toStdString();
    return true;
}

DialogEnd CMainDlg::runDialog(DialogModel& dialog)
{
    const DialogEnd end = CModelDlg::run(dialog, this);
    repaintUnderway();
    return end;
}

// The system's alert sound has neither pitch nor length, so both numbers are ignored.
void CMainDlg::beep(int, int) { QApplication::beep(); }

void CMainDlg::trace(const std::string& line) { qDebug().noquote() << qs(line); }

namespace {

// While a long command runs the window repaints, but takes no clicks or keys: Escape alone
// gets through, as the request to stop.
class CommandGuard final : public QObject {
public:
    // Holds a reference to the window's own flag, so it must not outlive the window; progress
    // keeps it on the stack for a single round of events.
    CommandGuard(bool& stopRequested, const QWidget* cancel) : stop_(stopRequested), cancel_(cancel) {}

protected:
    // Installed on the application, so it sees the events of all objects in the main thread before
    // they do. Returning true ends an event here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The Cancel button of the progress row takes its click.
        if (watched == cancel_)
            return false;
        switch (event->type()) {
        // Escape is swallowed like the other keys after raising the flag, so it does not also
        // reach reject and try to close the window.
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                stop_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu: return true;
        // Painting, timers and resizing go through, which keeps the window alive. A close request
        // passes too and is turned down by closeEvent, as inProgress_ is set.
        default: return false;
        }
    }

private:
    bool& stop_;
    const QWidget* cancel_;
};

// What Cancel leaves, as the command under way says.
QString cancelNote(int command)
{
    const Command* row = findCommand(command);
    return QString::fromUtf8(row && row->cancelNote ? row->cancelNote : "Cancel leaves the work image as it was");
}

} // namespace

void CMainDlg::showProgress(int done, int total)
{
    if (runningCommand_ == 0)
        return;
    if (!progressRow_->isVisible()) {
        if (commandClock_.elapsed() < progressDelay_ && !ws_->longWork(runningCommand_))
            return;
        progressNote_->setText(cancelNote(runningCommand_));
        progressNote_->setToolTip(progressNote_->text());
        // The row takes Quick Info's place, so that what Cancel leaves can be read whole.
        control(ctl::QuickInfo)->hide();
        labelOf(ctl::QuickInfo)->hide();
        progressRow_->show();
        // Drawn now: the work may take a while before its first step.
        progressRow_->repaint();
    }
    // No total yet: the bar moves without a measure.
    progressBar_->setRange(0, std::max(total, 0));
    progressBar_->setValue(std::clamp(done, 0, std::max(total, 0)));
}

void CMainDlg::hideProgress()
{
    progressRow_->hide();
    control(ctl::QuickInfo)->show();
    labelOf(ctl::QuickInfo)->show();
}

void CMainDlg::repaintUnderway()
{
    // A box closed while a command goes on: the window is drawn again where it stood, at once.
    if (runningCommand_ != 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool CMainDlg::progress(int done, int total)
{
    // Handling the events below can lead back here. The inner call only reports whether a stop was
    // asked for; pumping again or clearing the flag is left to the outer one.
    if (inProgress_)
        return !stopRequested_;
    // Called by a running command between steps; false asks it to stop. The flag is set for the
    // time events are handled, the only time in which a close or a drop could come in under the
    // command.
    inProgress_ = true;
    showProgress(done, total);
    CommandGuard guard(stopRequested_, cancel_);
    // Installed just for this round of events, so that dialogs and normal use outside it get their
    // clicks and keys.
    qApp->installEventFilter(&guard);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&guard);
    inProgress_ = false;
    // A stop is asked for once: the next command starts afresh.
    const bool goOn = !stopRequested_;
    stopRequested_ = false;
    return goOn;
}

// ---------------------------------------------------------------------------------------------
// The menu bar: the buttons' commands where a desktop program has them, with their shortcuts

void CMainDlg::createMenus()
{
    menuBar_ = new QMenuBar(this);
    layout()->setMenuBar(menuBar_);

    QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open..."), this, [this] { pressButton(ctl::Open); });
    // Written out: a desktop without a theme gives some of the standard keys none.
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &CMainDlg::fillRecentMenu);
    fillRecentMenu();
    file->addSeparator();
    QAction* save = file->addAction(QStringLiteral("&Save As..."), this, [this] { pressButton(ctl::SaveAs); });
    save->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    file->addSeparator();
    QAction* quitAction = file->addAction(QStringLiteral("&Quit"), this, [this] { reject(); });
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar_->addMenu(QStringLiteral("&Edit"));
    undo_ = edit->addAction(QStringLiteral("&Undo"), this, [this] { ws_->undo(); });
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = edit->addAction(QStringLiteral("&Redo"), this, [this] { ws_->redo(); });
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

    QMenu* view = menuBar_->addMenu(QStringLiteral("&View"));
    auto* source = controlAs<CRasterView>(ctl::SourcePicture);
    QAction* in = view->addAction(QStringLiteral("Zoom &In"), this, [this, source] { ws_->zoomBy(1, source->shownFactor()); });
    in->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* out = view->addAction(QStringLiteral("Zoom &Out"), this, [this, source] { ws_->zoomBy(-1, source->shownFactor()); });
    out->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction* fit = view->addAction(QStringLiteral("Zoom to &Fit"), this, [this] { ws_->setViewZoom(0); });
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    view->addSeparator();
    // The work view's "Filter", as its list holds it.
    filterMenu_ = view->addMenu(QStringLiteral("Display &Filter"));
    connect(filterMenu_, &QMenu::aboutToShow, this, [this] {
        filterMenu_->clear();
        const ControlState& filter = ws_->control(ctl::FilterWork);
        for (int i = 0; i < int(filter.items.size()); ++i) {
            QAction* item = filterMenu_->addAction(qs(filter.items[size_t(i)]), this, [this, i] {
                ws_->setSelection(ctl::FilterWork, i);
                ws_->chooseItem(ctl::FilterWork, i);
            });
            item->setCheckable(true);
            item->setChecked(i == filter.selection);
        }
    });

    QMenu* help = menuBar_->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About Pictavorn..."), this, [this] { ws_->about(); });
    // The actions work while the menus are closed, wherever the focus is.
    addActions({open, save, quitAction, undo_, redo_, in, out, fit});
    updateActions();
}

void CMainDlg::fillRecentMenu()
{
    recentMenu_->clear();
    for (const std::string& path : ws_->recentFiles()) {
        const QString file = qs(path);
        recentMenu_->addAction(QFileInfo(file).fileName(), this, [this, path] {
            ws_->setControlText(ctl::File, path);
            pressButton(ctl::Import);
        })->setToolTip(file);
    }
    recentMenu_->setEnabled(!ws_->recentFiles().empty());
}

void CMainDlg::updateActions()
{
    if (!undo_)
        return;
    const WorkHistory& history = ws_->document().history();
    undo_->setEnabled(ws_->canUndo());
    undo_->setText(ws_->canUndo() ? QStringLiteral("&Undo %1").arg(qs(history.undoName())) : QStringLiteral("&Undo"));
    redo_->setEnabled(ws_->canRedo());
    redo_->setText(ws_->canRedo() ? QStringLiteral("&Redo %1").arg(qs(history.redoName())) : QStringLiteral("&Redo"));
    recentMenu_->setEnabled(!ws_->recentFiles().empty());
}

void CMainDlg::titleChanged()
{
    setWindowTitle(qs(ws_->titleText()));
    updateActions();
}

void CMainDlg::zoomChanged()
{
    for (int id : {int(ctl::SourcePicture), int(ctl::WorkPicture)})
        controlAs<CRasterView>(id)->setZoom(ws_->viewZoom());
}

// ---------------------------------------------------------------------------------------------
// Settings kept between runs

namespace setting {
const QString chip = QStringLiteral("chip");
const QString cellX = QStringLiteral("cellX");
const QString cellY = QStringLiteral("cellY");
const QString outPixel = QStringLiteral("outPixel");
const QString folder = QStringLiteral("lastFolder");
const QString geometry = QStringLiteral("geometry");
const QString recent = QStringLiteral("recentFiles");
const QString palettes = QStringLiteral("palette/");
const QString mode = QStringLiteral("mode");
// The Target is chosen first when the settings are read: it sets the mode, chip and cells, and
// what the person changed after it follows as it was kept.
const QString target = QStringLiteral("target");

// The text of a list's chosen item, kept; and chosen again, when the list still has it.
void keptList(QSettings& s, const QString& key, const ControlState& list)
{
    if (list.selection >= 0 && list.selection < int(list.items.size()))
        s.setValue(key, QString::fromStdString(list.items[size_t(list.selection)]));
}

void chooseKept(QSettings& s, const QString& key, Workspace& ws, int id)
{
    const QString kept = s.value(key).toString();
    const std::vector<std::string>& items = ws.control(id).items;
    for (int i = 0; i < int(items.size()); ++i)
        if (QString::fromStdString(items[size_t(i)]) == kept) {
            ws.setSelection(id, i);
            ws.chooseItem(id, i);
        }
}
} // namespace setting

void CMainDlg::useSettings(QSettings* settings)
{
    settings_ = settings;
    if (!settings_)
        return;
    QSettings& s = *settings_;
    // The target, then the mode: they set the chip and the cells, which follow as they were kept.
    setting::chooseKept(s, setting::target, *ws_, ctl::Target);
    setting::chooseKept(s, setting::mode, *ws_, ctl::LineMode);
    setting::chooseKept(s, setting::chip, *ws_, ctl::Chip);
    const ControlState& chips = ws_->control(ctl::Chip);
    // Each chip's colours as the person left them (the chip list holds the chips in their order).
    for (int chip = 0; chip < int(chips.items.size()) && chip < kChipCount; ++chip) {
        const QStringList values = s.value(setting::palettes + qs(chips.items[size_t(chip)])).toStringList();
        const VideoChip chipId = VideoChip(chip);
        if (values.isEmpty())
            continue;
        std::vector<ChipColor> colours(ws_->document().chips()[chipId].colours,
                                       ws_->document().chips()[chipId].colours + ws_->document().chips()[chipId].count);
        if (values.size() != qsizetype(colours.size()) * 3)
            continue;
        for (size_t i = 0; i < colours.size(); ++i) {
            colours[i].y = uint8_t(std::clamp(values[qsizetype(3 * i)].toInt(), 0, 255));
            colours[i].u = int8_t(std::clamp(values[qsizetype(3 * i + 1)].toInt(), -128, 127));
            colours[i].v = int8_t(std::clamp(values[qsizetype(3 * i + 2)].toInt(), -128, 127));
        }
        ws_->document().setChipColours(chipId, colours);
    }
    for (const auto& [key, id] : {std::pair{setting::cellX, int(ctl::CellX)}, std::pair{setting::cellY, int(ctl::CellY)},
                                  std::pair{setting::outPixel, int(ctl::OutPixel)}}) {
        const QString value = s.value(key).toString();
        if (!value.isEmpty()) {
            ws_->setControlText(id, value.toStdString());
            ws_->leaveControl(id);
        }
    }
    ws_->setStartFolder(s.value(setting::folder).toString().toStdString());
    std::vector<std::string> recent;
    for (const QString& file : s.value(setting::recent).toStringList())
        recent.push_back(file.toStdString());
    ws_->setRecentFiles(recent);
    const QByteArray geometry = s.value(setting::geometry).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    updateActions();
}

void CMainDlg::storeSettings()
{
    if (!settings_)
        return;
    QSettings& s = *settings_;
    const ControlState& chips = ws_->control(ctl::Chip);
    setting::keptList(s, setting::chip, chips);
    setting::keptList(s, setting::target, ws_->control(ctl::Target));
    setting::keptList(s, setting::mode, ws_->control(ctl::LineMode));
    for (int chip = 0; chip < int(chips.items.size()) && chip < kChipCount; ++chip) {
        const QString key = setting::palettes + qs(chips.items[size_t(chip)]);
        const ChipPalette& palette = ws_->document().chips()[VideoChip(chip)];
        int factoryCount = 0;
        const ChipColor* factory = ChipPalettes::factoryColours(VideoChip(chip), factoryCount);
        const bool asMade =
            factory && factoryCount == palette.count && sameColours(factory, palette.colours, palette.count);
        // Only colours the person changed are kept: the program's own may improve.
        if (asMade) {
            s.remove(key);
            continue;
        }
        QStringList values;
        for (int i = 0; i < palette.count; ++i)
            values << QString::number(palette.colours[i].y) << QString::number(palette.colours[i].u)
                   << QString::number(palette.colours[i].v);
        s.setValue(key, values);
    }
    s.setValue(setting::cellX, qs(ws_->text(ctl::CellX)));
    s.setValue(setting::cellY, qs(ws_->text(ctl::CellY)));
    s.setValue(setting::outPixel, qs(ws_->text(ctl::OutPixel)));
    // The folder of the picture last named, or of the file last saved.
    const std::string& saved = ws_->document().saveSettings().path;
    const QString last = qs(!saved.empty() ? saved : !ws_->text(ctl::File).empty() ? ws_->text(ctl::File) : ws_->startFolder());
    if (!last.isEmpty())
        s.setValue(setting::folder, QFileInfo(last).isDir() ? QFileInfo(last).absoluteFilePath() : QFileInfo(last).absolutePath());
    QStringList recent;
    for (const std::string& file : ws_->recentFiles())
        recent << qs(file);
    s.setValue(setting::recent, recent);
    s.setValue(setting::geometry, saveGeometry());
    s.sync();
}
