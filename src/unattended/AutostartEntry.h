#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// "Start at login": an XDG autostart entry, $XDG_CONFIG_HOME/autostart/NAME,
// one for each work folder, that starts the launcher for that folder with
// the flag that says the program was started at login.
//
//   AutostartEntry entry("/home/ann/.config", "/home/ann/cams/garden");
//   entry.Write({"/usr/bin/corvalen-controller", true});
//   ... entry.Remove();
class AutostartEntry {
public:
    // What the entry starts: the launcher, which takes the work folder as
    // an argument, or the program itself, which is then started in it.
    struct Starter {
        std::string path;
        bool isLauncher = true;
    };

    // A name that no desktop entry can hold (a control character, bytes
    // that are not UTF-8).
    class Unusable : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    AutostartEntry(std::string configHome, std::string workFolder);

    // $XDG_CONFIG_HOME/autostart/corvalen-controller-<hash>.desktop, the hash
    // taken of the work folder's path.
    const std::string& Path() const { return m_path; }
    bool Exists() const;

    // The entry's text. Raises Unusable.
    std::string Text(const Starter& starter) const;
    // Writes it whole, making the autostart folder if need be. Raises
    // Unusable, or FileError naming the entry; an old entry then stays.
    void Write(const Starter& starter) const;
    // Removes the entry; nothing happens when there is none. Raises
    // FileError when it stays.
    void Remove() const;

    // The flags the entry gives the launcher.
    static constexpr const char* kAtLoginFlag = "--at-login";
    static constexpr const char* kWorkFolderFlag = "--work-folder";

    // One argument of an Exec line, quoted by the desktop-entry rules when it
    // needs to be ("%" doubled; in double quotes, a backslash before `"`,
    // `` ` ``, `$` and `\`), before the value's own escapes.
    static std::string ExecArgument(const std::string& argument);
    // A value's own escapes: "\\" for a backslash, "\s" for a leading blank.
    static std::string EscapedValue(const std::string& value);

private:
    std::string m_configHome;
    std::string m_folder;
    std::string m_path;
};
