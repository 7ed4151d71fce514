#include "app/MainApp.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/MainDlg.h"
#include "workspace/Workspace.h"

namespace {

// A picture named on the command line: the first argument that is not an option.
QString pictureArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-')))
            return arguments[i];
    return QString();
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
            window.reject();
        });
    });
}

} // namespace

int guiMain(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    CMainDlg window;
    const QString picture = pictureArgument(QApplication::arguments());
    if (!picture.isEmpty()) {
        // Imported once the window is on the screen, so its messages have a parent to sit on.
        QTimer::singleShot(0, &window, [&window, picture] {
            window.workspace().setControlText(ctl::File, picture.toStdString());
            window.workspace().press(ctl::Import);
        });
    }
    scheduleScreenshot(window);
    window.exec();
    return 0;
}
