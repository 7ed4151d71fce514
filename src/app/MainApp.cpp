// Placeholder until the window lands.
#include "app/MainApp.h"

int guiMain(int, char**) { return 0; }
