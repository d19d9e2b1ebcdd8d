#pragma once

#include <stdexcept>
#include <string>

// What the launcher does before the program starts: the per-user work
// folder and its first settings file. The program itself only ever reads
// "tamblix.ini" in its current folder, so that is where it is started.
namespace WorkFolder {

// A step that failed; what() is the sentence the user sees.
class LaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// $XDG_DATA_HOME/corvalen-controller, or ~/.local/share/corvalen-controller
// when the variable is unset, empty or not an absolute path (the XDG rule).
// `home` is the home folder; raises LaunchError when it is needed and empty.
std::string PathFor(const std::string& xdgDataHome, const std::string& home);

// Makes the folder and any missing folders above it, each private to the
// user (0700). A folder that exists already must belong to the user and be
// writable by nobody else; otherwise LaunchError says so and names the
// command that mends it ("chmod 700 '...'").
void MakePrivate(const std::string& folder);

// The settings file a new user starts with: the main layout for the account
// "Unregistered", so that the first Start enrols, with a refresh of 5 minutes.
std::string FirstSettings();

// Writes FirstSettings() into `folder` unless a settings file is there under
// any spelling of its name. The file appears whole or not at all, and one
// that appears meanwhile is never replaced. Returns whether it wrote.
bool WriteFirstSettings(const std::string& folder);

} // namespace WorkFolder
