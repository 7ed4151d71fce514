#include "app/MainApp.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/MainDlg.h"
#include "workspace/Workspace.h"

namespace {

// Qt ends the program when no platform can show a window (no display, or an unusable one).
// While the application starts, its messages are held back, so that such an end reads as
// one line and a status of 1; once it has started they are printed as they were.
std::vector<QString>* startMessages = nullptr;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs("pictavorn: cannot open the window: no display "
                   "(use \"pictavorn convert\" or \"pictavorn run\" without one)\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    startMessages->push_back(qFormatLogMessage(type, context, text));
}

// PICTAVORN_SCREENSHOT=FILE writes a picture of the window once it is up and ends the program;
// PICTAVORN_SCREENSHOT_PRESS="New,Filter (work)=Luma" presses those controls first (names or ids;
// NAME=ITEM chooses an item of a list).
void scheduleScreenshot(CMainDlg& window)
{
    const QString target = qEnvironmentVariable("PICTAVORN_SCREENSHOT");
    if (target.isEmpty())
        return;
    QTimer::singleShot(200, &window, [&window, target] {
        const QStringList presses =
            qEnvironmentVariable("PICTAVORN_SCREENSHOT_PRESS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& step : presses) {
            const QString name = step.section(QLatin1Char('='), 0, 0).trimmed();
            const ControlSpec* def = findControlByName(name.toStdString());
            if (!def)
                continue;
            if (!step.contains(QLatin1Char('='))) {
                window.workspace().press(def->id);
                continue;
            }
            const std::string item = step.section(QLatin1Char('='), 1).trimmed().toStdString();
            const std::vector<std::string>& items = window.workspace().control(def->id).items;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == item) {
                    window.workspace().setSelection(def->id, int(i));
                    window.workspace().chooseItem(def->id, int(i));
                }
        }
        QTimer::singleShot(100, &window, [&window, target] {
            window.grab().save(target);
            window.quit();
        });
    });
}

} // namespace

int guiMain(int argc, char** argv, const std::string& picture)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    std::vector<QString> held;
    startMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(holdStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    startMessages = nullptr;
    for (const QString& text : held)
        std::fprintf(stderr, "%s\n", qPrintable(text));
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon-48.png"));
    icon.addFile(QStringLiteral(":/icon-256.png"));
    QApplication::setWindowIcon(icon);
    // The desktop entry's name: the window is matched to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pictavorn"));

    // The person's settings, in the desktop's place for them (XDG_CONFIG_HOME/pictavorn).
    QApplication::setOrganizationName(QStringLiteral("pictavorn"));
    QSettings settings;
    CMainDlg window;
    window.useSettings(&settings);
    if (!picture.empty()) {
        // Imported once the window is on the screen, so its messages have a parent to sit on.
        QTimer::singleShot(0, &window, [&window, picture] {
            window.workspace().setControlText(ctl::File, picture);
            window.pressButton(ctl::Import);
        });
    }
    scheduleScreenshot(window);
    window.exec();
    return 0;
}
