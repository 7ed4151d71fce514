// Writes the manual page to the file named by the argument (a build step).
#include <fstream>
#include <iostream>

#include "cli/ManPage.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pictavorn_manpage FILE\n";
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << manPage();
    file.close();
    if (!file) {
        std::cerr << "pictavorn_manpage: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
