// How live the window stays while a large picture goes up a slow line. The
// real window and components (live test picture shown) send a 5 MB image to
// an FTP server that takes data at 1 MB/s, so the send lasts several
// seconds. Meanwhile a timer on the UI thread asks to run every 10 ms; how
// late each tick comes is the lateness the user would feel. Prints the
// worst and the 99th percentile, with the same figures for the window left
// idle as a reference. Goal: worst at most 50 ms during the send.
//
//   upload_latency_bench [megabytes=5] [KB per second=1000]
//
// Runs under Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "BenchSupport.h"
#include "FtpServer.h"
#include "components/CFtpClient.h"

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTickMs = 10;

// Lateness of a 10 ms timer on the UI thread, in ms, one figure a tick.
class LatenessSampler {
public:
    LatenessSampler() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            if (m_last)
                m_lateness.push_back(
                    std::chrono::duration<double, std::milli>(now - *m_last).count() - kTickMs);
            m_last = now;
        });
    }
    void Start() {
        m_lateness.clear();
        m_last.reset();
        m_timer.start();
    }
    std::vector<double> Stop() {
        m_timer.stop();
        return m_lateness;
    }

private:
    QTimer m_timer;
    std::optional<Clock::time_point> m_last;
    std::vector<double> m_lateness;
};

void Report(const char* what, const std::vector<double>& lateness, double seconds) {
    std::printf("%-26s %6.1f s %6zu ticks   worst %6.1f ms   p99 %6.1f ms   median %5.1f ms\n",
                what, seconds, lateness.size(),
                lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end()),
                bench::Percentile(lateness, 99), bench::Percentile(lateness, 50));
}

int Run(int megabytes, int kbPerSecond) {
    FtpServer server;
    server.SetDataRate(kbPerSecond * 1000.0);
    server.SetFaults({FtpServer::Fault::SlowData});
    const int port = server.port();

    bench::ProgramWindow program(port, "latency");
    if (!program.Open()) {
        std::fprintf(stderr, "the window or its picture did not come up\n");
        return 1;
    }
    const size_t bytes = static_cast<size_t>(megabytes) * 1000 * 1000;
    {
        std::string image(bytes, '\0');
        std::mt19937 random(5);
        for (char& c : image)
            c = static_cast<char>(random());
        QFile file("large.jpg");
        file.open(QIODevice::WriteOnly);
        file.write(image.data(), static_cast<qint64>(image.size()));
    }

    CFtpClient& ftp = program.dlg->Ftp();
    ftp.SetHostName("127.0.0.1");
    ftp.SetOptionFlag(true);
    ftp.SetOptionValue(60);
    ftp.Connect();

    LatenessSampler sampler;
    sampler.Start();
    auto start = Clock::now();
    bench::RunUntil([] { return false; }, 3000);
    Report("window idle, picture live", sampler.Stop(),
           std::chrono::duration<double>(Clock::now() - start).count());

    ftp.SetLocalFile("large.jpg");
    ftp.SetRemoteFile("latency.jpg");
    sampler.Start();
    start = Clock::now();
    ftp.SetTransferAction(CFtpClient::kSend);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::vector<double> during = sampler.Stop();
    ftp.Disconnect();

    char what[64];
    std::snprintf(what, sizeof what, "sending %d MB at %d KB/s", megabytes, kbPerSecond);
    Report(what, during, seconds);
    const size_t landed = server.HasFile("latency.jpg") ? server.ReadFile("latency.jpg").size() : 0;
    if (landed != bytes) {
        std::fprintf(stderr, "the server holds %zu bytes, not %zu\n", landed, bytes);
        return 1;
    }
    const double worst = during.empty() ? 0 : *std::max_element(during.begin(), during.end());
    std::printf("goal: worst at most 50 ms during the send: %s\n", worst <= 50 ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithApplication(argc, argv, [&] {
        return Run(argc > 1 ? std::atoi(argv[1]) : 5, argc > 2 ? std::atoi(argv[2]) : 1000);
    });
}
