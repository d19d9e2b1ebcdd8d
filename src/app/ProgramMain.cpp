/*
 * Runs the whole program for main. It installs termination-signal handling, strips the at-login
 * flag, then builds the application inside a block, so the window and components are destroyed
 * before the component libraries shut down. Inside the block, a single-instance claim on the
 * current folder decides whether this copy runs or only asks the running copy to show its window.
 */
#include "app/ProgramMain.h"

#include "app/ControllerApp.h"
#include "components/ComponentLibraries.h"
#include "platform/TerminationSignals.h"
#include "platform/UserFolders.h"
#include "unattended/AutostartEntry.h"
#include "unattended/SingleInstance.h"

#include <QDir>
#include <cstdio>
#include <cstring>

namespace {

// Takes `flag` out of the arguments; true when it was there.
bool TakeFlag(int& argc, char** argv, const char* flag) {
    // Compacts argv in place, keeping argv[0] and every other argument, and drops every copy of
    // the flag. Example: {"prog", flag, "x"} becomes {"prog", "x"}, with argc 2 and argv[2] null.
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    // argv[argc] is null by the C standard, and kept never exceeds the old argc, so this write
    // stays in bounds.
    argv[kept] = nullptr;
    argc = kept;
    return found;
}

} // namespace

int RunProgram(int argc, char** argv, ComponentRegistry registry,
               ProgramCommands::Options commands) {
    TerminationSignals::Install();
    const bool startedAtLogin = TakeFlag(argc, argv, AutostartEntry::kAtLoginFlag);
    int result = 0;
    {
        CControllerApp app(argc, argv, std::move(registry));
        app.SetCommandOptions(std::move(commands));
        // One copy per work folder: both would write tamblix.ini and the
        // picture.
        SingleInstance instance(QDir::currentPath().toLocal8Bit().toStdString(),
                                UserFolders::RuntimeDir());
        const SingleInstance::Role role = instance.Claim();
        if (role == SingleInstance::Role::Second) {
            const bool shown = instance.AskFirstToShow();
            std::fprintf(stderr, "corvalen-controller: the program runs in this folder already%s\n",
                         shown ? "; its window is brought to the front."
                               : ", but does not answer.");
            // A second copy exits with 0 when the first one showed its window, and with 1 when it
            // did not answer.
            result = shown ? 0 : 1;
        } else {
            // A problem with the claim is reported, but the program still runs; with role Unknown,
            // the message adds that a second copy would go unnoticed.
            if (!instance.Problem().empty())
                std::fprintf(stderr, "corvalen-controller: %s%s\n", instance.Problem().c_str(),
                             role == SingleInstance::Role::Unknown
                                 ? "; a second copy in this folder would not be noticed."
                                 : ".");
            // The session keeps a pointer to instance, which lives until the end of this block,
            // after InitInstance returns.
            app.SetSession({.startedAtLogin = startedAtLogin, .instance = &instance});
            result = app.InitInstance();
        }
    } // the window, its components and the application are gone
    // This runs after the block, so nothing still uses the libraries.
    ShutdownComponentLibraries();
    return result;
}
