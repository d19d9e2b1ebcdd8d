#pragma once

#include <string>
#include <vector>

// The folders of the shipped skins that exist, for the skin chooser's
// places: "skins" beside the program (as the build places them) and the
// installed data folder, "../../share/corvalen-controller/skins" from the
// program's folder (the program lives in libexec/corvalen-controller/).
std::vector<std::string> ShippedSkinFolders(const std::string& programFolder);
