#pragma once

#include <string>

// The per-user folders of the XDG base directory rules, read from the
// environment: a variable counts only when it holds an absolute path;
// otherwise the folder under the home folder that the rules name. Empty when
// neither the variable nor a home folder is there. No folder is made.
namespace UserFolders {

std::string ConfigHome(); // $XDG_CONFIG_HOME or ~/.config
std::string DataHome();   // $XDG_DATA_HOME or ~/.local/share
std::string StateHome();  // $XDG_STATE_HOME or ~/.local/state
// $XDG_RUNTIME_DIR when it is an absolute path, or the temporary folder.
std::string RuntimeDir();

// The rule itself, for a variable's value and the home folder.
std::string Resolve(const std::string& value, const std::string& home,
                    const std::string& underHome);

// The home folder: $HOME, or the user's entry in the password database.
std::string Home();

} // namespace UserFolders
