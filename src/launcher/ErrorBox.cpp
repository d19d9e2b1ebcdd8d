#include "launcher/ErrorBox.h"

#include "platform/QtMessageBoxes.h"

#include <QApplication>
#include <QIcon>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

void ReportLaunchError(const std::string& text, int argc, char** argv) {
    std::fprintf(stderr, "corvalen-controller: %s\n", text.c_str());
    std::fflush(stderr);
    if (!HasDisplay())
        return;
    // Qt ends the process when the display cannot be reached; in a child of
    // its own that costs only the box, and the text is on stderr already.
    const pid_t child = ::fork();
    if (child == 0) {
        QApplication app(argc, argv);
        QApplication::setWindowIcon(QIcon::fromTheme("corvalen-controller"));
        QtMessageBoxes().Show(text, MB_OK | MB_ICONSTOP);
        std::_Exit(0);
    }
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}
