#include "app/MainApp.h"
#include "cli/Cli.h"

int main(int argc, char** argv)
{
    if (isCommandLine(argc, argv))
        return cliMain(argc, argv);
    return guiMain(argc, argv);
}
