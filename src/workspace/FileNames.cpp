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

std::string proposedSaveName(const std::string& lastPath, const std::string& picturePath, const std::string& extension)
{
    const auto split = [](const std::string& path) {
        const size_t slash = path.rfind('/');
        return std::pair{slash == std::string::npos ? std::string() : path.substr(0, slash + 1),
                         slash == std::string::npos ? path : path.substr(slash + 1)};
    };
    const auto [pictureFolder, pictureName] = split(picturePath);
    const auto [lastFolder, lastName] = split(lastPath);
    if (pictureName.empty())
        return lastPath;
    const size_t dot = pictureName.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? pictureName : pictureName.substr(0, dot);
    return (lastPath.empty() ? pictureFolder : lastFolder) + stem + (extension.empty() ? "" : "." + extension);
}
