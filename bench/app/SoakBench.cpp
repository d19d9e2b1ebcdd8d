// A program that runs for months: passes back to back, as many as weeks of
// publishing, through the real window and components against the local FTP
// server. Prints resident memory, open file descriptors and how long the
// passes took, every 500 passes.
// Goal: memory grows by at most 1 MB after the warm-up, descriptors stay flat.
//
//   soak_bench [passes=5000] [report every=500]
//
// Runs under Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "BenchSupport.h"
#include "FtpServer.h"

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

int Soak(int passes, int every) {
    FtpServer server({}, 24 * 3600);
    server.WriteFile("Corv2.ini", "Service parameters\r\nRefresh Rate = 1\r\n");
    bench::ProgramWindow program(server.port(), "soak");
    if (!program.Open()) {
        std::fprintf(stderr, "the window or its picture did not come up\n");
        return 1;
    }
    CaptureCycle& cycle = program.commands->Cycle();
    // Start sets the host and runs the first pass; the rest run as the
    // countdown runs them, only without the wait between them.
    program.commands->TheSchedule().OnStart();
    program.NoteCaptured();

    std::printf("%8s %9s %9s %6s %8s %14s %14s\n", "passes", "seconds", "RSS KB", "fds", "failed",
                "pass ms median", "pass ms worst");
    const auto start = Clock::now();
    long firstRss = bench::ResidentKb(), warmRss = 0, lastRss = 0;
    const int firstFds = bench::OpenFds();
    int lastFds = 0, failed = cycle.LastPass().AllSucceeded() ? 0 : 1;
    std::vector<double> lap; // how long each pass of this stretch took
    std::printf("%8d %9.1f %9ld %6d %8d\n", 1, 0.0, firstRss, firstFds, failed);
    for (int pass = 2; pass <= passes; ++pass) {
        if (!program.WaitForFreshFrame()) {
            std::fprintf(stderr, "no new picture after pass %d\n", pass - 1);
            return 1;
        }
        const auto passStart = Clock::now();
        try {
            cycle.CaptureAndPublish();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pass %d: %s\n", pass, e.what());
        }
        lap.push_back(MsSince(passStart));
        program.NoteCaptured();
        if (!cycle.LastPass().AllSucceeded())
            ++failed;
        if (pass % every != 0 && pass != passes)
            continue;
        lastRss = bench::ResidentKb();
        lastFds = bench::OpenFds();
        if (warmRss == 0)
            warmRss = lastRss;
        std::printf("%8d %9.1f %9ld %6d %8d %14.1f %14.1f\n", pass, MsSince(start) / 1000, lastRss,
                    lastFds, failed, bench::Percentile(lap, 50),
                    *std::max_element(lap.begin(), lap.end()));
        std::fflush(stdout);
        lap.clear();
    }
    std::printf("\nRSS after the first pass %ld KB, after pass %d %ld KB, at the end %ld KB\n",
                firstRss, every, warmRss, lastRss);
    std::printf("RSS growth from pass %d to the end: %+ld KB (goal: at most +1024 KB)\n", every,
                lastRss - warmRss);
    std::printf("open descriptors: %d after the first pass, %d at the end (goal: flat)\n", firstFds,
                lastFds);
    std::printf("passes with a failed step: %d of %d\n", failed, passes);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int every = argc > 2 ? std::atoi(argv[2]) : 500;
    if (passes < 2 || every < 1) {
        std::fprintf(stderr, "usage: soak_bench [passes=5000] [report every=500]\n");
        return 2;
    }
    return bench::RunWithApplication(argc, argv, [&] { return Soak(passes, every); });
}
