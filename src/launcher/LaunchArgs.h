#pragma once

#include <optional>
#include <string>
#include <vector>

// The launcher's own arguments. "--work-folder DIR" (or "--work-folder=DIR")
// starts the program in DIR, an existing folder given by its absolute path,
// instead of the user's work folder: the autostart entry of a camera with a
// folder of its own says so. It is checked as the user's own folder is (see
// WorkFolder::MakePrivate), and nothing is made in it. Every other argument ("--at-login", Qt's own
// options) goes on to the program as it is. Raises WorkFolder::LaunchError.
struct LaunchArgs {
    std::optional<std::string> workFolder;
    std::vector<std::string> passOn;

    static LaunchArgs Parse(int argc, const char* const* argv);
};

// Raises WorkFolder::LaunchError unless `folder` is an existing folder.
void RequireFolder(const std::string& folder);
