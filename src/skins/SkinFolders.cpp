#include "skins/SkinFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::vector<std::string> ShippedSkinFolders(const std::string& programFolder) {
    namespace fs = std::filesystem;
    const fs::path program(programFolder);
    std::vector<std::string> folders;
    for (const fs::path& candidate :
         {program / "skins", program / ".." / ".." / "share" / "corvalen-controller" / "skins"}) {
        std::error_code error;
        const fs::path folder = fs::canonical(candidate, error);
        if (error || !fs::is_directory(folder, error))
            continue;
        if (std::find(folders.begin(), folders.end(), folder.string()) == folders.end())
            folders.push_back(folder.string());
    }
    return folders;
}
