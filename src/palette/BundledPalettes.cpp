#include "palette/BundledPalettes.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path executableFolder()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

} // namespace

std::string bundledPaletteFolderOf(const std::string& exeFolder)
{
    if (exeFolder.empty())
        return {};
    const fs::path here(exeFolder);
    const fs::path places[] = {here / ".." / "share" / "pictavorn" / "palettes", here / "palettes"};
    for (const fs::path& place : places) {
        std::error_code error;
        if (fs::is_directory(place, error)) {
            const fs::path canonical = fs::weakly_canonical(place, error);
            return (error ? place : canonical).string();
        }
    }
    return {};
}

std::string bundledPaletteFolder() { return bundledPaletteFolderOf(executableFolder().string()); }

std::vector<std::string> paletteNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".vpl" && entry.is_regular_file(error))
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> bundledPaletteNames() { return paletteNamesIn(bundledPaletteFolder()); }

std::string bundledPalettePath(const std::string& name)
{
    if (!isPaletteName(name) || name.empty())
        return {};
    const std::string folder = bundledPaletteFolder();
    const std::vector<std::string> names = paletteNamesIn(folder);
    if (std::find(names.begin(), names.end(), name) == names.end())
        return {};
    return (fs::path(folder) / (name + ".vpl")).string();
}

bool isPaletteName(const std::string& value)
{
    const bool vpl = value.size() >= 4 && value.compare(value.size() - 4, 4, ".vpl") == 0;
    return !vpl && value.find('/') == std::string::npos;
}
