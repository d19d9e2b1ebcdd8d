// The installed "corvalen-controller" command and the menu entry's: prepares
// the user's work folder and starts the program in it (or in the folder an
// autostart entry names). It reads two environment variables as paths and
// nothing as shell code.
#include "launcher/ErrorBox.h"
#include "launcher/LaunchArgs.h"
#include "launcher/WorkFolder.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The program lies at a fixed place relative to the launcher, so an install
// under any prefix finds its own program. In the build folder the launcher
// is launcher/corvalen-controller, beside the program's folder.
std::string ProgramPath() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        throw WorkFolder::LaunchError(std::string("Cannot find the launcher's own file: ") +
                                      std::strerror(errno));
    const std::filesystem::path launcher(std::string(self, static_cast<size_t>(n)));
    const std::filesystem::path folder = launcher.parent_path();
    const std::filesystem::path installed =
        (folder / CORVALEN_PROGRAM_FROM_LAUNCHER).lexically_normal();
    const std::filesystem::path built = folder.parent_path() / "corvalen-controller";
    if (folder.filename() == "launcher" && ::access(installed.c_str(), F_OK) != 0 &&
        ::access(built.c_str(), X_OK) == 0)
        return built;
    return installed;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const LaunchArgs launch = LaunchArgs::Parse(argc, argv);
        std::string folder;
        if (launch.workFolder) {
            // A folder of its own, as an autostart entry names it: it must
            // be there already, and be as private as the user's own.
            folder = *launch.workFolder;
            RequireFolder(folder);
            WorkFolder::MakePrivate(folder);
        } else {
            folder = WorkFolder::PathFor(Env("XDG_DATA_HOME"), UserFolders::Home());
            WorkFolder::MakePrivate(folder);
            WorkFolder::WriteFirstSettings(folder);
        }
        const std::string program = ProgramPath();
        if (::chdir(folder.c_str()) != 0)
            throw WorkFolder::LaunchError("Cannot enter the work folder " + folder + ": " +
                                          std::strerror(errno));
        // Qt's own options (-style, -platform...) pass through unchanged.
        std::vector<char*> args{const_cast<char*>(program.c_str())};
        for (const std::string& arg : launch.passOn)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(program.c_str(), args.data());
        throw WorkFolder::LaunchError("Cannot start the program " + program + ": " +
                                      std::strerror(errno));
    } catch (const std::exception& e) {
        ReportLaunchError(e.what(), argc, argv);
        return 1;
    }
}
