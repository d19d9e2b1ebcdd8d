// The installed "corvalen-controller" command and the menu entry's: prepares
// the user's work folder and starts the program in it. It reads two
// environment variables as paths and nothing as shell code.
#include "launcher/ErrorBox.h"
#include "launcher/WorkFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    return home;
}

// The program lies at a fixed place relative to the launcher, so an install
// under any prefix finds its own program.
std::string ProgramPath() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        throw WorkFolder::LaunchError(std::string("Cannot find the launcher's own file: ") +
                                      std::strerror(errno));
    const std::filesystem::path launcher(std::string(self, static_cast<size_t>(n)));
    return (launcher.parent_path() / CORVALEN_PROGRAM_FROM_LAUNCHER).lexically_normal();
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string folder = WorkFolder::PathFor(Env("XDG_DATA_HOME"), HomeFolder());
        WorkFolder::MakePrivate(folder);
        WorkFolder::WriteFirstSettings(folder);
        const std::string program = ProgramPath();
        if (::chdir(folder.c_str()) != 0)
            throw WorkFolder::LaunchError("Cannot enter the work folder " + folder + ": " +
                                          std::strerror(errno));
        // Qt's own options (-style, -platform...) pass through unchanged.
        std::vector<char*> args{const_cast<char*>(program.c_str())};
        args.insert(args.end(), argv + 1, argv + argc);
        args.push_back(nullptr);
        ::execv(program.c_str(), args.data());
        throw WorkFolder::LaunchError("Cannot start the program " + program + ": " +
                                      std::strerror(errno));
    } catch (const std::exception& e) {
        ReportLaunchError(e.what(), argc, argv);
        return 1;
    }
}
