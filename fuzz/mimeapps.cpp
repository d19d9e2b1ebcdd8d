// A mimeapps.list, written by hand or by any program of the desktop: the
// default browser it names is looked up only as a file name in the
// applications folders, never anywhere else, and answers consistently.
#include "FuzzCheck.h"
#include "controls/XdgClasses.h"

#include <string>
#include <vector>

namespace {

const XdgDirs kDirs{
    "/home/u/.config", {"/etc/xdg"}, "/home/u/.local/share", {"/usr/share"}, {"gnome"}};

constexpr std::string_view kListFolders[] = {"/home/u/.config/", "/etc/xdg/",
                                             "/home/u/.local/share/applications/",
                                             "/usr/share/applications/"};
constexpr std::string_view kEntryFolders[] = {"/home/u/.local/share/applications/",
                                              "/usr/share/applications/"};

constexpr std::string_view kEntry = "[Desktop Entry]\nExec=browser --new-window %u\n";

// A file name directly in one of the folders.
bool InOneOf(const std::string& path, const auto& folders) {
    for (std::string_view folder : folders) {
        if (!path.starts_with(folder))
            continue;
        const std::string_view name = std::string_view(path).substr(folder.size());
        return !name.empty() && name != "." && name != ".." &&
               name.find('/') == std::string_view::npos;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    for (const std::string& id : XdgClasses::DefaultApplications(text, "text/html")) {
        FUZZ_CHECK(!id.empty());
        FUZZ_CHECK(id.find(';') == std::string::npos);
        FUZZ_CHECK(id.find('\n') == std::string::npos);
    }

    // The user's list is the fuzzed text; every desktop entry is installed.
    std::vector<std::string> asked;
    const XdgClassRegistry registry(kDirs, [&](const std::string& path) {
        asked.push_back(path);
        if (path.ends_with("mimeapps.list"))
            return path == "/home/u/.config/mimeapps.list" ? std::optional<std::string>(text)
                                                           : std::nullopt;
        return std::optional<std::string>(kEntry);
    });
    std::string browser;
    if (registry.ReadClassDefault(".htm", browser) == 0) {
        FUZZ_CHECK(!browser.empty());
        std::string command;
        FUZZ_CHECK(registry.ReadClassDefault(browser + "\\shell\\open\\command", command) == 0);
        FUZZ_CHECK(command == "browser --new-window %1");
    }
    for (const std::string& path : asked)
        FUZZ_CHECK(path.ends_with("mimeapps.list") ? InOneOf(path, kListFolders)
                                                   : InOneOf(path, kEntryFolders));
    return 0;
}
