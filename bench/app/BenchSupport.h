#pragma once

// What the application benchmarks share: the process's own figures, and the
// program's window with its real components in a scratch folder.

#include "app/ControllerDlg.h"
#include "app/DefaultComponents.h"
#include "app/DialogTemplates.h"
#include "app/ProcessValues.h"
#include "app/ProgramCommands.h"
#include "components/ClassIds.h"
#include "components/ComponentLibraries.h"
#include "components/ftp/FtpComponent.h"
#include "components/video/VideoCaptureWidget.h"
#include "platform/QtMessageBoxes.h"
#include "settings/MainSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Resident memory of a process in KB, from /proc (0 when unknown).
inline long ResidentKb(const std::string& pid = "self") {
    FILE* f = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

// Open file descriptors of this process.
inline int OpenFds() {
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    int n = 0;
    while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            ++n;
    closedir(d);
    return n - 1; // the one opendir holds
}

// The value below which `p` percent of `values` lie (nearest rank).
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(values.size()));
    return values[std::min(rank, values.size() - 1)];
}

// Runs Qt's event loop until `done` holds or `ms` pass; returns `done()`.
template <typename Done>
bool RunUntil(Done done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The program's window as a user runs it, in a scratch folder that is the
// current folder: a registered account, the real components with the live
// test picture (or the camera), and the file transfer component pointed at
// 127.0.0.1 and `ftpPort`.
class ProgramWindow {
public:
    explicit ProgramWindow(int ftpPort, const std::string& account = "bench") {
        QDir::setCurrent(scratch.path());
        QFile file("tamblix.ini");
        file.open(QIODevice::WriteOnly);
        file.write(("*** Do Not Modify This File ***\r\nAccount ID = " + account +
                    "\r\nRefresh Rate = 1\r\nHeading = Benchmark\r\n")
                       .c_str());
        file.close();
        registry.Register(ClassIds::FtpClient,
                          [ftpPort] { return std::make_unique<FtpComponent>(ftpPort); });
        dlg = std::make_unique<CControllerDlg>(
            CControllerDlg::Services{registry, values, settings, boxes});
        commands = std::make_unique<ProgramCommands>(
            *dlg, ProgramCommands::Options{.serviceHost = "127.0.0.1"});
    }

    // Creates and shows the window and waits for the first picture.
    bool Open() {
        if (!dlg->Create())
            return false;
        dlg->show();
        return RunUntil([this] { return Video().capture().LatestFrame() != nullptr; }, 10000);
    }

    VideoCaptureWidget& Video() {
        return dynamic_cast<VideoCaptureWidget&>(*dlg->HostedComponent(ControlIds::kVideo));
    }

    // Waits until a frame newer than the last one captured has arrived.
    bool WaitForFreshFrame() {
        return RunUntil(
            [this] {
                const FramePtr latest = Video().capture().LatestFrame();
                return latest && latest->sequence > m_lastCaptured;
            },
            5000);
    }
    void NoteCaptured() {
        if (const FramePtr latest = Video().capture().LatestFrame())
            m_lastCaptured = latest->sequence;
    }

    // In the order of making; the window goes before what it uses.
    QTemporaryDir scratch;
    ComponentRegistry registry = MakeDefaultRegistry();
    ProcessValues values;
    MainSettings settings{values};
    QtMessageBoxes boxes;
    std::unique_ptr<CControllerDlg> dlg;
    std::unique_ptr<ProgramCommands> commands;

private:
    uint64_t m_lastCaptured = 0;
};

// Runs `bench` with a QApplication (offscreen unless QT_QPA_PLATFORM says
// otherwise), then ends the component libraries as the program does.
template <typename Bench>
int RunWithApplication(int argc, char** argv, Bench bench) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = bench();
    }
    ShutdownComponentLibraries();
    return result;
}

} // namespace bench
