#include "workspace/FileNames.h"

#include <cctype>

std::string fileExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower((unsigned char)c));
    return ext;
}

std::string saveDialogPath(const std::string& chosen, const std::string& defaultExtension)
{
    if (!defaultExtension.empty() && fileExtension(chosen).empty())
        return chosen + "." + defaultExtension;
    return chosen;
}
