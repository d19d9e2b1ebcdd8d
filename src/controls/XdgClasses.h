#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The desktop's file associations, read the way the link label once read the
// classes of the registry: ".htm" names the desktop entry that is the default
// for web pages, and "ENTRY\shell\open\command" is that entry's command line
// with "%1" where the address goes.
//
// Everything here is a pure function of the folders and of what the files
// hold; the files are read through a function, so tests hand in their own.

// The XDG base folders that associations are looked up in.
struct XdgDirs {
    std::string configHome;              // $XDG_CONFIG_HOME, else ~/.config
    std::vector<std::string> configDirs; // $XDG_CONFIG_DIRS, else /etc/xdg
    std::string dataHome;                // $XDG_DATA_HOME, else ~/.local/share
    std::vector<std::string> dataDirs;   // $XDG_DATA_DIRS, else /usr/local/share:/usr/share
    std::vector<std::string> desktops;   // $XDG_CURRENT_DESKTOP, in lower case

    using Getenv = std::function<std::optional<std::string>(const char* name)>;
    // Unset and empty variables take their defaults; relative folders are
    // ignored, as the base directory rules say.
    static XdgDirs FromEnvironment(const Getenv& getenv);
    static XdgDirs FromEnvironment();
};

namespace XdgClasses {

// The mimeapps.list files in the order the desktop consults them: user
// configuration, system configuration, user data, system data; in each, a
// desktop's own list before the common one.
std::vector<std::string> MimeAppsListPaths(const XdgDirs& dirs);

// The desktop IDs listed as defaults for `mimeType` in one mimeapps.list.
std::vector<std::string> DefaultApplications(std::string_view mimeAppsList,
                                             std::string_view mimeType);

// Where a desktop entry with this ID may be installed, in the order searched.
std::vector<std::string> DesktopEntryPaths(const XdgDirs& dirs, const std::string& desktopId);

// The Exec key of a desktop entry's main group, with the string escapes
// (\s, \n, \t, \r, \\) undone. None when the entry has no Exec.
std::optional<std::string> DesktopEntryExec(std::string_view desktopEntry);

// An Exec line as a command line for the address: the URL and file field
// codes (%u %U %f %F) become "%1", "%%" becomes "%", other field codes go.
std::string ExecAsCommand(std::string_view exec);

} // namespace XdgClasses

// ReadClassDefault of the link label, answered from the XDG associations.
class XdgClassRegistry {
public:
    using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;

    XdgClassRegistry(XdgDirs dirs, ReadFile readFile);
    // The desktop's own files, in the folders the environment names at the
    // time of each lookup.
    XdgClassRegistry();

    // 0 and the key's default value in `result`, or an error code and
    // `result` untouched. Known keys: an extension (".htm", ".html") gives
    // the desktop ID of its type's default application; "ID\shell\open\command"
    // gives that entry's command line.
    long ReadClassDefault(const std::string& subKey, std::string& result) const;

    static constexpr long kErrorFileNotFound = 2;

private:
    std::optional<std::string> DefaultFor(const XdgDirs& dirs, std::string_view mimeType) const;
    std::optional<std::string> CommandOf(const XdgDirs& dirs, const std::string& desktopId) const;

    std::optional<XdgDirs> m_dirs; // none: the environment's
    ReadFile m_readFile;
};
