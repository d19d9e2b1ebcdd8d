/*
 * Splits the launcher's arguments into the single work folder, in either spelling, and everything
 * else, passed on in order; RequireFolder then checks that the folder exists and is a directory.
 */
#include "launcher/LaunchArgs.h"

#include "launcher/WorkFolder.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace {

constexpr std::string_view kWorkFolder = "--work-folder";

void TakeFolder(LaunchArgs& args, std::string folder) {
    // A second --work-folder in either spelling is refused, so no later one silently wins.
    if (args.workFolder)
        throw WorkFolder::LaunchError("The work folder is given twice");
    if (!folder.starts_with('/'))
        throw WorkFolder::LaunchError("The work folder must be an absolute path: " + folder);
    args.workFolder = std::move(folder);
}

} // namespace

LaunchArgs LaunchArgs::Parse(int argc, const char* const* argv) {
    LaunchArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == kWorkFolder) {
            // The separate form takes the next argument as the folder even when it begins with
            // dashes, and the ++i skips past it.
            if (i + 1 >= argc)
                throw WorkFolder::LaunchError("--work-folder needs a folder");
            TakeFolder(args, argv[++i]);
        } else if (arg.starts_with(kWorkFolder) && arg[kWorkFolder.size()] == '=') {
            TakeFolder(args, std::string(arg.substr(kWorkFolder.size() + 1)));
        } else {
            args.passOn.emplace_back(arg);
        }
    }
    return args;
}

void RequireFolder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        throw WorkFolder::LaunchError("Cannot use the work folder " + folder + ": " +
                                      std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        throw WorkFolder::LaunchError("Cannot use the work folder " + folder +
                                      ": it is not a folder");
}
