// A program that runs for months: passes back to back, as many as weeks of
// publishing, through the real window and components against the local FTP
// server. Prints resident memory and open file descriptors every 500 passes.
// Goal: memory grows by at most 1 MB after the warm-up, descriptors stay flat.
//
//   soak_bench [passes=5000]
//
// Runs under Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "BenchSupport.h"
#include "FtpServer.h"

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kReportEvery = 500;

int Soak(int passes) {
    FtpServer server({}, 24 * 3600);
    server.WriteFile("Corv2.ini", "Service parameters\r\nRefresh Rate = 1\r\n");
    bench::ProgramWindow program(server.port(), "soak");
    if (!program.Open()) {
        std::fprintf(stderr, "the window or its picture did not come up\n");
        return 1;
    }
    CaptureCycle& cycle = program.commands->Cycle();
    // Start sets the host and runs the first pass; the rest run as the
    // countdown runs them, only without the wait.
    program.commands->TheSchedule().OnStart();
    program.NoteCaptured();

    std::printf("%8s %9s %9s %6s %8s %12s\n", "passes", "seconds", "RSS KB", "fds", "failed",
                "ms per pass");
    const auto start = std::chrono::steady_clock::now();
    auto lapStart = start;
    long firstRss = 0, warmRss = 0, lastRss = 0;
    int firstFds = 0, lastFds = 0, failed = cycle.LastPass().AllSucceeded() ? 0 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        if (pass > 1) {
            if (!program.WaitForFreshFrame()) {
                std::fprintf(stderr, "no new picture after pass %d\n", pass - 1);
                return 1;
            }
            try {
                cycle.CaptureAndPublish();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "pass %d: %s\n", pass, e.what());
            }
            program.NoteCaptured();
            if (!cycle.LastPass().AllSucceeded())
                ++failed;
        }
        if (pass == 1 || pass % kReportEvery == 0 || pass == passes) {
            const auto now = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(now - start).count();
            const double lapMs = std::chrono::duration<double, std::milli>(now - lapStart).count();
            lapStart = now;
            lastRss = bench::ResidentKb();
            lastFds = bench::OpenFds();
            if (pass == 1) {
                firstRss = lastRss;
                firstFds = lastFds;
            }
            if (pass == kReportEvery)
                warmRss = lastRss;
            const int lapPasses = pass % kReportEvery ? pass % kReportEvery : kReportEvery;
            std::printf("%8d %9.1f %9ld %6d %8d %12.1f\n", pass, seconds, lastRss, lastFds, failed,
                        pass == 1 ? 0.0 : lapMs / lapPasses);
            std::fflush(stdout);
        }
    }
    std::printf("\nRSS after the first pass %ld KB, after pass %d %ld KB, at the end %ld KB\n",
                firstRss, kReportEvery, warmRss, lastRss);
    std::printf("RSS growth from pass %d to the end: %+ld KB (goal: at most +1024 KB)\n",
                kReportEvery, lastRss - warmRss);
    std::printf("open descriptors: %d after the first pass, %d at the end (goal: flat)\n", firstFds,
                lastFds);
    std::printf("passes with a failed step: %d of %d\n", failed, passes);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithApplication(argc, argv,
                                     [&] { return Soak(argc > 1 ? std::atoi(argv[1]) : 5000); });
}
