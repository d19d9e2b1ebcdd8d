// One pass worth of transfers (a ~100 B fetch, a ~70 KB send and a ~600 B
// send, each landed whole by a rename, on one connection) through the file
// transfer component, as the capture cycle makes it (with the settings file
// written durably between the sends), against curl's command-line tool doing
// the same in one invocation. For each it prints the commands and the
// session time as the server sees them (connect to disconnect), and the time
// of the whole pass on the client. Then, from the same program, the same
// over a link with a delay each way (a delaying proxy on loopback,
// bench/ftp/delay_proxy.py, that carries the data connections too), where
// the number of round trips decides the time.
//
// It also reports what the tests no longer pin, as they are speed matters:
// a fetch of an unchanged file keeps the local file, one worker thread
// serves every call, and how long the final name is missing on a server
// that will not rename onto an existing file.
//
// Not a test: figures depend on the machine.
//
//   ftp_bench [runs] [--delay MS]      (default: 50 runs, 20 ms)
#include "FtpServer.h"
#include "components/CFtpClient.h"
#include "components/ftp/FtpComponent.h"
#include "components/ftp/LiveWait.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 3;

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor time of this process (all its threads), in ms.
double CpuMs() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Write(const QString& path, const std::string& bytes) {
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Random(size_t n) {
    std::mt19937 r(7);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(r());
    return s;
}

enum Phase { kConnect, kFetch, kSendImage, kSaveSettings, kSendLog, kDisconnect, kPhases };
const char* const kPhaseNames[kPhases] = {
    "connect", "fetch ~100 B", "send ~70 KB", "write settings (fsync)", "send ~600 B", "QUIT"};

// One pass through the component, as the capture cycle makes it.
std::array<double, kPhases> ComponentPass(CFtpClient& ftp, const std::string& settings) {
    std::array<double, kPhases> ms{};
    auto t = Clock::now();
    auto lap = [&](Phase p) {
        const auto now = Clock::now();
        ms[p] = Ms(t, now);
        t = now;
    };
    ftp.SetHostName(FtpServer::kHost);
    ftp.SetOptionFlag(true);
    ftp.SetOptionValue(60);
    if (!ftp.GetConnected())
        ftp.Connect();
    lap(kConnect);
    ftp.SetLocalFile("Corv2.ini");
    ftp.SetRemoteFile("Corv2.ini");
    ftp.SetTransferAction(CFtpClient::kFetch);
    lap(kFetch);
    ftp.SetLocalFile("corvalen.jpg");
    ftp.SetRemoteFile("10001.jpg");
    ftp.SetTransferAction(CFtpClient::kSend);
    lap(kSendImage);
    AtomicFile::Write("tamblix.ini", settings, "tamblix.ini", AtomicFile::Durability::Flush);
    lap(kSaveSettings);
    ftp.SetLocalFile("tamblix.ini");
    ftp.SetRemoteFile("10001.log");
    ftp.SetTransferAction(CFtpClient::kSend);
    lap(kSendLog);
    ftp.Disconnect();
    lap(kDisconnect);
    return ms;
}

// The same transfers by curl's command-line tool, renames included; --next
// keeps the connection as one pass of the component does.
double CurlPass(const QStringList& args) {
    const auto start = Clock::now();
    QProcess curl;
    curl.start("curl", args);
    curl.waitForFinished(60000);
    const double ms = Ms(start, Clock::now());
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

QStringList CurlArgs(int port) {
    const QString base = QString("ftp://%1:%2/").arg(FtpServer::kHost).arg(port);
    QStringList args = {"-sS", base + "Corv2.ini", "-o", "Corv2.cli"};
    for (const auto& [local, remote] : {std::pair<QString, QString>{"corvalen.jpg", "10001cli.jpg"},
                                        {"tamblix.ini", "10001cli.log"}})
        args << "--next"
             << "-sS"
             << "-T" << local << base + "part-" + remote << "-Q"
             << "-RNFR part-" + remote << "-Q"
             << "-RNTO " + remote;
    return args;
}

struct Figures {
    std::vector<double> sessionMs, passMs;
    std::vector<std::vector<double>> gapsMs; // before each command, by its place
    std::vector<std::string> commands;
};

void Record(Figures& f, const FtpServer& server, double passMs) {
    const auto sessions = server.Sessions();
    if (sessions.empty())
        return;
    const FtpServer::Session& s = sessions.back();
    f.sessionMs.push_back(s.seconds * 1e3);
    f.commands = s.commands;
    f.gapsMs.resize(std::max(f.gapsMs.size(), s.gaps.size()));
    for (size_t i = 0; i < s.gaps.size(); ++i)
        f.gapsMs[i].push_back(s.gaps[i] * 1e3);
    f.passMs.push_back(passMs);
}

// Where each session spends its time, as the server sees it: the wait before
// each command, side by side.
void PrintGaps(const Figures& cli, const Figures& ours) {
    std::printf(
        "  wait before each command as the server sees it (median ms), curl | component:\n");
    const size_t n = std::max(cli.commands.size(), ours.commands.size());
    for (size_t i = 0; i < n; ++i) {
        auto cell = [&](const Figures& f) {
            char text[64] = "";
            if (i < f.commands.size())
                std::snprintf(text, sizeof text, "%6.2f %-9.9s", Median(f.gapsMs[i]),
                              f.commands[i].c_str());
            return std::string(text);
        };
        std::printf("    %-18s | %s\n", cell(cli).c_str(), cell(ours).c_str());
    }
}

void PrintRow(const char* name, const Figures& f) {
    std::printf("  %-32s %8zu %12.2f ms %12.2f ms\n", name, f.commands.size(), Median(f.sessionMs),
                Median(f.passMs));
}

// A proxy in front of `port` that holds back what passes each way by
// `delayMs`; its port, or 0 when it cannot start.
int StartDelayingProxy(QProcess& proxy, int port, int delayMs) {
    proxy.start("/usr/bin/python3", {QString(CORVALEN_BENCH_DIR) + "/delay_proxy.py", "--target",
                                     QString::number(port), "--delay", QString::number(delayMs)});
    if (!proxy.waitForStarted(5000) || !proxy.waitForReadyRead(10000))
        return 0;
    const QByteArray line = proxy.readLine().trimmed();
    return line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
}

// The comparison itself, directly or through a link delayed by `delayMs`.
void ComparePasses(int runs, const char* title, int delayMs) {
    FtpServer server;
    server.WriteFile("Corv2.ini", std::string(100, 'i'));
    Write("corvalen.jpg", Random(70000));
    const std::string settings(600, 't');
    Write("tamblix.ini", settings);
    QProcess proxy;
    const int port =
        delayMs > 0 ? StartDelayingProxy(proxy, server.port(), delayMs) : server.port();
    if (port == 0) {
        std::printf("%s: skipped (the delaying proxy did not start)\n", title);
        return;
    }
    const QStringList curlArgs = CurlArgs(port);

    FtpComponent component(port);
    CFtpClient ftp(&component);
    for (int i = 0; i < kWarmUp; ++i) {
        ComponentPass(ftp, settings);
        CurlPass(curlArgs);
    }

    // Alternating the two spreads the load of other processes over both.
    Figures ours, cli;
    std::vector<double> cpu;
    std::array<std::vector<double>, kPhases> phases;
    for (int i = 0; i < runs; ++i) {
        const double cpuBefore = CpuMs();
        const auto ms = ComponentPass(ftp, settings);
        cpu.push_back(CpuMs() - cpuBefore);
        double total = 0;
        for (int p = 0; p < kPhases; ++p) {
            phases[p].push_back(ms[p]);
            total += ms[p];
        }
        Record(ours, server, total);
        Record(cli, server, CurlPass(curlArgs));
    }

    std::printf("%s, median of %d passes\n", title, runs);
    std::printf("  %-32s %8s %15s %15s\n", "", "commands", "session (server)", "pass (client)");
    PrintRow("curl command line", cli);
    PrintRow("component", ours);
    std::printf("  ratio component / curl, server's session: %.2f\n",
                Median(ours.sessionMs) / Median(cli.sessionMs));
    PrintGaps(cli, ours);
    std::printf("  the component's pass, step by step (client):\n");
    for (int p = 0; p < kPhases; ++p)
        std::printf("    %-26s %8.2f ms\n", kPhaseNames[p], Median(phases[p]));
    std::printf("    processor time of the pass %8.2f ms\n", Median(cpu));
}

// What the tests used to pin, now reported: speed matters, not behaviour.
void ReportSavings() {
    FtpServer server;
    server.WriteFile("Corv2.ini", std::string(100, 'i'));
    FtpComponent component(server.port());
    CFtpClient ftp(&component);
    ftp.SetHostName(FtpServer::kHost);
    ftp.Connect();
    ftp.SetLocalFile("Corv2.ini");
    ftp.SetRemoteFile("Corv2.ini");
    ftp.SetTransferAction(CFtpClient::kFetch);
    struct stat before {};
    struct stat after {};
    ::stat("Corv2.ini", &before);
    ftp.SetTransferAction(CFtpClient::kFetch);
    ::stat("Corv2.ini", &after);
    ftp.Disconnect();
    std::printf("a fetch of an unchanged file keeps the local file (same inode): %s\n",
                before.st_ino == after.st_ino ? "yes" : "NO");

    QObject context;
    LiveWait wait(&context);
    std::vector<pid_t> workers;
    for (int i = 0; i < 3; ++i)
        wait.Run([&](const LiveWait::Post&) { workers.push_back(::gettid()); });
    std::sort(workers.begin(), workers.end());
    const auto distinct = std::unique(workers.begin(), workers.end()) - workers.begin();
    std::printf("worker threads that served 3 calls: %ld\n", static_cast<long>(distinct));
}

// On a server that will not rename onto an existing file, the old file is
// moved aside for one rename: the final name is missing from the RNTO that
// moves it aside to the RNTO that lands the new file.
void ReportMissingWindow(int runs, int delayMs) {
    FtpServer server({FtpServer::Fault::RefuseRenameOver});
    Write("corvalen.jpg", Random(70000));
    QProcess proxy;
    const int port =
        delayMs > 0 ? StartDelayingProxy(proxy, server.port(), delayMs) : server.port();
    FtpComponent component(port);
    CFtpClient ftp(&component);
    ftp.SetHostName(FtpServer::kHost);
    ftp.Connect();
    std::vector<double> missing;
    for (int i = 0; i < runs + 1; ++i) {
        ftp.SetLocalFile("corvalen.jpg");
        ftp.SetRemoteFile("10001.jpg");
        ftp.SetTransferAction(CFtpClient::kSend);
    }
    ftp.Disconnect();
    QFile timeline(QString::fromStdString(server.root()) + "/../control/timeline.log");
    timeline.open(QIODevice::ReadOnly);
    double aside = -1;
    for (const QByteArray& line : timeline.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3 || words[1] != "RNTO")
            continue;
        if (words[2].contains(".old-"))
            aside = words[0].toDouble();
        else if (words[2] == "10001.jpg" && aside >= 0) {
            missing.push_back((words[0].toDouble() - aside) * 1e3);
            aside = -1;
        }
    }
    std::printf("final name missing while the old file is moved aside (server, median of "
                "%zu): %.2f ms\n",
                missing.size(), Median(missing));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // calls wait in a live event loop, as in the window
    int runs = 50, delayMs = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--delay" && i + 1 < argc)
            delayMs = std::max(1, std::atoi(argv[++i]));
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    ComparePasses(runs, "one pass (fetch ~100 B, send ~70 KB, send ~600 B) on loopback", 0);
    ReportMissingWindow(20, 0);
    ReportSavings();
    const std::string title =
        "\nthe same over loopback delayed by " + std::to_string(delayMs) + " ms each way";
    ComparePasses(std::max(3, runs / 5), title.c_str(), delayMs);
    ReportMissingWindow(5, delayMs);
    return 0;
}
