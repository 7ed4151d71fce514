#pragma once
// The main window: every control of the control table as a real widget. It holds no state of
// its own beyond the widgets; the workspace holds everything and runs every command, and the
// window forwards each control event to it and shows what it is told.

#include <map>
#include <memory>

#include <QDialog>
#include <QElapsedTimer>

#include "platform/QtPictureDecoder.h"
#include "workspace/Controls.h"
#include "workspace/UserInterface.h"

class CClusterInfoDlg;
class QAction;
class QMenu;
class QMenuBar;
class QSettings;
class QGroupBox;
class QHBoxLayout;
class QItemSelection;
class QLabel;
class QProgressBar;
class QPushButton;
class QScreen;
class QScrollArea;
class QTreeWidget;
class Workspace;

class CMainDlg : public QDialog, public UserInterface {
    Q_OBJECT
public:
    // Measures the primary screen for the monitor's pixel aspect.
    explicit CMainDlg(QWidget* parent = nullptr);
    CMainDlg(const MonitorInfo& monitor, QWidget* parent = nullptr);
    ~CMainDlg() override;

    static MonitorInfo measure(const QScreen* screen);

    Workspace& workspace() { return *ws_; }
    // The widget of a control of the control table; nullptr for an unknown id.
    QWidget* control(int id) const;
    template <class T> T* controlAs(int id) const { return qobject_cast<T*>(control(id)); }
    // The text label beside an edit or list; nullptr for controls that carry their own text.
    QLabel* labelOf(int id) const;
    CClusterInfoDlg* clusterInfo() const { return clusterInfo_; }
    QPushButton* aboutButton() const { return about_; }
    // The size the controls and the menu bar need to show without scrolling.
    QSize contentsMinimumSize() const;

    // A button pressed: its command runs, with the progress row shown while it takes long.
    void pressButton(int id);
    // Ends the window without the question about unsaved work.
    void quit();
    // The progress row of the bottom line: the bar, its Cancel button and what Cancel leaves.
    QProgressBar* progressBar() const { return progressBar_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* progressNote() const { return progressNote_; }
    // How long a command runs before the row shows (half a second).
    void setProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }
    // The settings kept between runs: read now (mode, chip, palettes, cell size, out pixel,
    // last folder, recent files, geometry) and written when the window closes. Without them (the
    // tests' windows) nothing is read or written.
    void useSettings(QSettings* settings);
    void storeSettings();
    QMenuBar* menuBar() const { return menuBar_; }
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }

    // UserInterface
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    // A command's report, or why it stopped or failed, in a message box.
    void present(const CommandResult& result) override;
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons, MessageIcon icon,
               Answer defaultAnswer) override;
    void controlChanged(int id) override;
    void showView(ViewId view, const Raster& raster) override;
    void clusterListChanged() override;
    void setClusterWindowVisible(bool visible) override;
    void setClusterReport(const std::string& caption, const std::string& text) override;
    void beep(int frequency, int milliseconds) override;
    void trace(const std::string& line) override;
    bool progress(int done, int total) override;
    bool chooseFile(const FileDialogRequest& request, std::string& path) override;
    DialogEnd runDialog(DialogModel& dialog) override;
    void titleChanged() override;
    void zoomChanged() override;

public slots:
    // Escape and the close box: the workspace shuts down, then the window ends, after asking
    // when the work image has not been saved. While a long command runs, Escape asks it to
    // stop instead.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void createMenus();
    void fillRecentMenu();
    void updateActions();
    QWidget* createControl(const ControlSpec& def);
    void arrange();
    QGroupBox* arrangeSource();
    QGroupBox* arrangeColour();
    QGroupBox* arrangeWork();
    QGroupBox* arrangeClusters();
    QGroupBox* arrangeFont(QWidget* clusters);
    QGroupBox* arrangeWavelet();
    QHBoxLayout* arrangeBottom();
    void refresh(int id);
    void stepSpin(int spinId, int delta);
    void watchScreen(QScreen* screen);
    void listSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void workPictureReleased(const QPoint& at);
    void showProgress(int done, int total);
    void hideProgress();
    void repaintUnderway();

    QtPictureDecoder decoder_;
    std::unique_ptr<Workspace> ws_;
    std::map<int, QWidget*> controls_;
    std::map<int, QLabel*> labels_;
    CClusterInfoDlg* clusterInfo_ = nullptr;
    QPushButton* about_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* progressNote_ = nullptr;
    QElapsedTimer commandClock_;   // since the button of the command under way was pressed
    int runningCommand_ = 0;       // its id; 0 for none
    int progressDelay_ = 500;
    QScrollArea* scroll_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QSettings* settings_ = nullptr;
    QScreen* watchedScreen_ = nullptr;
    QMetaObject::Connection screenConnection_;
    bool screenHooked_ = false;
    bool closed_ = false;
    bool inProgress_ = false;     // inside progress(): the window does not close under a command
    bool stopRequested_ = false;  // Escape while a long command runs: it stops at its next step
};
