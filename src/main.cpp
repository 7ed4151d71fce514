#include <string>

#include "app/MainApp.h"
#include "cli/Cli.h"

int main(int argc, char** argv)
{
    std::string picture;
    if (const std::optional<int> status = frontDoor(argc, argv, picture))
        return *status;
    return guiMain(argc, argv, picture);
}
