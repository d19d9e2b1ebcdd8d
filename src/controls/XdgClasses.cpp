/*
 * Answers the two lookups the link launcher makes from the XDG associations. An extension maps to
 * a MIME type, and the mimeapps.list files are searched in order for the first default application
 * whose desktop entry can be read. That entry's Exec line is then unescaped and rewritten with %1
 * where the address goes. The base folders come from XdgDirs, read from the environment at each
 * lookup unless fixed at construction. Every file goes through the ReadFile function, where none
 * means absent.
 */
#include "controls/XdgClasses.h"

#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Only spaces and tabs count as blanks; other whitespace is kept.
std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
    std::vector<std::string> items;
    size_t start = 0;
    // The loop runs while start equals size, so a trailing item is visited too. Blank items are
    // dropped: "a;;b;" gives a and b, and an empty text gives nothing.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = Trim(text.substr(start, end - start));
        if (!item.empty())
            items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

// The value of `key` in `group` of a desktop-style key file: the first
// occurrence, trimmed. Localised keys ("Exec[de]") are other keys.
std::optional<std::string> KeyFileValue(std::string_view text, std::string_view group,
                                        std::string_view key) {
    bool inGroup = false;
    for (const std::string& raw : TextFile::SplitLines(text)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Every header decides whether the keys after it belong to group. A header that does
            // not match, or a malformed one such as "[", switches the group off.
            inGroup =
                line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == group;
            continue;
        }
        if (!inGroup)
            continue;
        const size_t eq = line.find('=');
        // Keys are compared after trimming, so "Exec = x" matches Exec. A line without "=" is
        // skipped.
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != key)
            continue;
        return std::string(Trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default: // not a string escape: the quoting rules deal with it
            out += '\\';
            out += value[i];
            break;
        }
    }
    return out;
}

std::string Lower(std::string s) {
    // Each char is passed as unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Join(const std::string& folder, const std::string& name) {
    // Adds a slash only when the folder lacks one, so "/etc/xdg/" and "/etc/xdg" join alike.
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::optional<std::string> ReadIfThere(const std::string& path) {
    // Any FileError, whether the file is missing or unreadable, counts as absent.
    try {
        return TextFile::ReadAll(path);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The extensions the label is ever asked about, and their types.
std::optional<std::string_view> MimeTypeOf(std::string_view extension) {
    if (extension == ".htm" || extension == ".html")
        return "text/html";
    return std::nullopt;
}

// The suffix that marks a command lookup; what precedes it is the desktop ID.
constexpr std::string_view kOpenCommand = "\\shell\\open\\command";

} // namespace

XdgDirs XdgDirs::FromEnvironment(const Getenv& getenv) {
    // Only paths that start with "/" are accepted; unset, empty and relative values take the
    // fallback.
    const auto absolute = [](const std::string& p) { return !p.empty() && p.front() == '/'; };
    const auto folder = [&](const char* name, const std::string& fallback) {
        const std::optional<std::string> v = getenv(name);
        return v && absolute(*v) ? *v : fallback;
    };
    const auto folders = [&](const char* name, const std::string& fallback) {
        std::vector<std::string> list;
        if (const std::optional<std::string> v = getenv(name))
            for (const std::string& item : SplitList(*v, ':'))
                if (absolute(item))
                    list.push_back(item);
        // The fallback list is used only when no absolute item survives. XDG_DATA_DIRS=share:/opt
        // gives just /opt, while XDG_DATA_DIRS=share gives /usr/local/share and /usr/share.
        return list.empty() ? SplitList(fallback, ':') : list;
    };
    // An unset HOME leaves the fallbacks rooted at "/", such as /.config.
    const std::string home = getenv("HOME").value_or("");
    XdgDirs dirs;
    dirs.configHome = folder("XDG_CONFIG_HOME", home + "/.config");
    dirs.configDirs = folders("XDG_CONFIG_DIRS", "/etc/xdg");
    dirs.dataHome = folder("XDG_DATA_HOME", home + "/.local/share");
    dirs.dataDirs = folders("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    // Names are lower-cased, so XDG_CURRENT_DESKTOP=GNOME:Unity looks for gnome-mimeapps.list,
    // then unity-mimeapps.list, in each folder.
    for (const std::string& desktop : SplitList(getenv("XDG_CURRENT_DESKTOP").value_or(""), ':'))
        dirs.desktops.push_back(Lower(desktop));
    return dirs;
}

XdgDirs XdgDirs::FromEnvironment() {
    return FromEnvironment([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        // An unset variable is none. A set but empty one becomes "", which the folder checks treat
        // as not absolute.
        if (!v)
            return std::nullopt;
        return std::string(v);
    });
}

namespace XdgClasses {

std::vector<std::string> MimeAppsListPaths(const XdgDirs& dirs) {
    std::vector<std::string> paths;
    // In each folder the desktop-specific lists come first, in XDG_CURRENT_DESKTOP order, and then
    // the common mimeapps.list.
    const auto addFolder = [&](const std::string& folder) {
        for (const std::string& desktop : dirs.desktops)
            paths.push_back(Join(folder, desktop + "-mimeapps.list"));
        paths.push_back(Join(folder, "mimeapps.list"));
    };
    addFolder(dirs.configHome);
    for (const std::string& d : dirs.configDirs)
        addFolder(d);
    // Data folders hold their lists in the applications subfolder; configuration folders hold them
    // directly.
    addFolder(Join(dirs.dataHome, "applications"));
    for (const std::string& d : dirs.dataDirs)
        addFolder(Join(d, "applications"));
    return paths;
}

std::vector<std::string> DefaultApplications(std::string_view mimeAppsList,
                                             std::string_view mimeType) {
    const std::optional<std::string> value =
        KeyFileValue(mimeAppsList, "Default Applications", mimeType);
    // A missing group or key gives an empty list, and the search moves on to the next file.
    return value ? SplitList(*value, ';') : std::vector<std::string>{};
}

std::vector<std::string> DesktopEntryPaths(const XdgDirs& dirs, const std::string& desktopId) {
    // An ID is a file name; anything that could leave the folder is none.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId == "." ||
        desktopId == "..")
        return {};
    // Entries are searched in the user data folder first, then in each system data folder.
    // Configuration folders are never searched for entries.
    std::vector<std::string> paths{Join(Join(dirs.dataHome, "applications"), desktopId)};
    for (const std::string& d : dirs.dataDirs)
        paths.push_back(Join(Join(d, "applications"), desktopId));
    return paths;
}

std::optional<std::string> DesktopEntryExec(std::string_view desktopEntry) {
    const std::optional<std::string> exec = KeyFileValue(desktopEntry, "Desktop Entry", "Exec");
    // An Exec key that is present but empty counts as no Exec.
    if (!exec || exec->empty())
        return std::nullopt;
    return Unescape(*exec);
}

std::string ExecAsCommand(std::string_view exec) {
    std::string out;
    out.reserve(exec.size());
    for (size_t i = 0; i < exec.size(); ++i) {
        // A lone % at the end is copied as it is.
        if (exec[i] != '%' || i + 1 == exec.size()) {
            out += exec[i];
            continue;
        }
        // For example, "app %i %U" becomes "app  %1". The doubled space is harmless because Split
        // collapses blanks.
        const char code = exec[++i];
        switch (code) {
        case 'u':
        case 'U':
        case 'f':
        case 'F':
            out += "%1";
            break;
        case '%':
            out += '%';
            break;
        default: // %i %c %k and the deprecated codes expand to nothing here
            break;
        }
    }
    return out;
}

} // namespace XdgClasses

XdgClassRegistry::XdgClassRegistry(XdgDirs dirs, ReadFile readFile)
    : m_dirs(std::move(dirs))
    , m_readFile(std::move(readFile)) {}

// Leaves m_dirs empty, so each lookup reads the environment anew, and reads real files through
// ReadIfThere.
XdgClassRegistry::XdgClassRegistry()
    : m_readFile(&ReadIfThere) {}

long XdgClassRegistry::ReadClassDefault(const std::string& subKey, std::string& result) const {
    // Copies or builds the folders once per call, so both stages of one lookup see the same
    // environment.
    const XdgDirs dirs = m_dirs ? *m_dirs : XdgDirs::FromEnvironment();
    std::optional<std::string> value;
    // Any other key finds no value and yields kErrorFileNotFound with result left untouched.
    if (const std::optional<std::string_view> type = MimeTypeOf(subKey))
        value = DefaultFor(dirs, *type);
    else if (subKey.ends_with(kOpenCommand))
        value = CommandOf(dirs, subKey.substr(0, subKey.size() - kOpenCommand.size()));
    if (!value)
        return kErrorFileNotFound;
    result = *value;
    return 0;
}

std::optional<std::string> XdgClassRegistry::DefaultFor(const XdgDirs& dirs,
                                                        std::string_view mimeType) const {
    // The first listed application that is installed wins; a list whose
    // entries are all gone leaves the choice to the next list.
    for (const std::string& list : XdgClasses::MimeAppsListPaths(dirs)) {
        const std::optional<std::string> text = m_readFile(list);
        if (!text)
            continue;
        // Installed means any candidate entry path reads. The ID, not the path, is returned;
        // CommandOf then searches the same paths in the same order.
        for (const std::string& id : XdgClasses::DefaultApplications(*text, mimeType))
            for (const std::string& entry : XdgClasses::DesktopEntryPaths(dirs, id))
                if (m_readFile(entry))
                    return id;
    }
    return std::nullopt;
}

std::optional<std::string> XdgClassRegistry::CommandOf(const XdgDirs& dirs,
                                                       const std::string& desktopId) const {
    for (const std::string& path : XdgClasses::DesktopEntryPaths(dirs, desktopId)) {
        const std::optional<std::string> entry = m_readFile(path);
        if (!entry)
            continue;
        // The first entry found is the installed one, with or without Exec.
        const std::optional<std::string> exec = XdgClasses::DesktopEntryExec(*entry);
        // An installed entry without Exec ends the search instead of trying later folders, so a
        // user entry hides a system one of the same ID.
        if (!exec)
            return std::nullopt;
        return XdgClasses::ExecAsCommand(*exec);
    }
    return std::nullopt;
}
