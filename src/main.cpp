#include <string>

#include <QLoggingCategory>

#include "app/MainApp.h"
#include "cli/Cli.h"

int main(int argc, char** argv)
{
    // Qt's picture readers speak up about harmless details of valid files (a colour profile
    // libpng dislikes); the import says in its own words what is wrong with a file.
    // QT_LOGGING_RULES still turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.info=false\nqt.gui.imageio.warning=false"));
    std::string picture;
    if (const std::optional<int> status = frontDoor(argc, argv, picture))
        return *status;
    return guiMain(argc, argv, picture);
}
