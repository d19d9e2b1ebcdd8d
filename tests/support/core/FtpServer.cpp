/*
 * Runs the Python FTP server script as a child process and reads its state back through files. A
 * temporary folder holds "root", the folder served, and "control", which holds the faults file
 * this side writes and the command logs the server writes. The constructor writes the faults
 * before starting the process, then waits for a "PORT n" line on its standard output. Timeline and
 * Sessions parse timeline.log, while Commands and the connection counts read commands.log.
 * SetReplyDelay and SetDataRate only reach the server through the next SetFaults.
 */
#include "FtpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Gives the word the faults file uses for each Fault. A value outside the enum yields an empty
// string.
const char* FaultName(FtpServer::Fault fault) {
    switch (fault) {
    case FtpServer::Fault::RefuseStor:
        return "refuse-stor";
    case FtpServer::Fault::RefuseDele:
        return "refuse-dele";
    case FtpServer::Fault::RefuseRenameOver:
        return "refuse-rename-over";
    case FtpServer::Fault::RefuseRename:
        return "refuse-rename";
    case FtpServer::Fault::DropMidTransfer:
        return "drop-mid-transfer";
    case FtpServer::Fault::StallBanner:
        return "stall-banner";
    case FtpServer::Fault::StallData:
        return "stall-data";
    case FtpServer::Fault::RefuseConnections:
        return "refuse-connections";
    case FtpServer::Fault::RefuseLogin:
        return "refuse-login";
    case FtpServer::Fault::HangConnect:
        return "hang-connect";
    case FtpServer::Fault::SlowData:
        return "slow-data";
    case FtpServer::Fault::SlowReplies:
        return "slow-replies";
    case FtpServer::Fault::StopAnswering:
        return "stop-answering";
    case FtpServer::Fault::FailEpsvData:
        return "fail-epsv-data";
    case FtpServer::Fault::AllowedNamesOnly:
        return "allowed-names";
    case FtpServer::Fault::RefuseOverwrite:
        return "refuse-overwrite";
    case FtpServer::Fault::AutoRename:
        return "auto-rename";
    case FtpServer::Fault::EndlessData:
        return "endless-data";
    }
    return "";
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

} // namespace

FtpServer::FtpServer(std::initializer_list<Fault> faults, int lifetimeSeconds) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create the FTP server's folder");
    // "root" is what clients see as "/". "control" carries the faults file in one direction and
    // the logs in the other.
    QDir(m_dir.path()).mkdir("root");
    QDir(m_dir.path()).mkdir("control");
    // Written before the process starts, so the very first connection already meets these faults.
    SetFaults(faults);

    m_process.setProgram("/usr/bin/python3");
    m_process.setArguments({QString(CORVALEN_TEST_SUPPORT_DIR) + "/ftp_server.py", "--root",
                            m_dir.filePath("root"), "--control", m_dir.filePath("control"),
                            "--lifetime", QString::number(lifetimeSeconds)});
    // Separate channels keep stdout for the PORT line and leave stderr intact for the error
    // message if start-up fails.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("cannot start /usr/bin/python3 for the FTP server");

    // Waits up to 15 s in total; for example, a line "PORT 40123" sets m_port to 40123 through
    // mid(5).
    QDeadlineTimer deadline(15000);
    QByteArray out;
    while (!deadline.hasExpired()) {
        // Lines already buffered do not raise readyRead again, so canReadLine is checked before
        // waiting.
        if (m_process.canReadLine() ||
            m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            while (m_process.canReadLine()) {
                out = m_process.readLine().trimmed();
                if (out.startsWith("PORT ")) {
                    m_port = out.mid(5).toInt();
                    return;
                }
            }
        } else if (m_process.state() != QProcess::Running) {
            break;
        }
    }
    // On timeout or early exit, the server's stderr goes into the exception and the process is
    // killed so it does not linger.
    const std::string err = m_process.readAllStandardError().toStdString();
    m_process.kill();
    m_process.waitForFinished(2000);
    throw std::runtime_error("the FTP server did not start: " + err);
}

FtpServer::~FtpServer() {
    Stop();
}

// Returns at once if the process is not running, so calling Stop before the destructor is
// harmless.
void FtpServer::Stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

std::string FtpServer::root() const {
    return m_dir.filePath("root").toStdString();
}

void FtpServer::SetFaults(std::initializer_list<Fault> faults) {
    SetFaults(std::vector<Fault>(faults));
}

void FtpServer::SetFaults(const std::vector<Fault>& faults) {
    // Each fault goes on its own line. SlowReplies always carries its delay, and SlowData carries
    // a rate only when it is positive. With the default delay, {SlowReplies, RefuseStor} gives
    // "slow-replies 1.000000\nrefuse-stor\n", because std::to_string prints six decimals.
    std::string text;
    for (Fault f : faults) {
        text += FaultName(f);
        if (f == Fault::SlowReplies)
            text += " " + std::to_string(m_replyDelay);
        if (f == Fault::SlowData && m_dataRate > 0)
            text += " " + std::to_string(m_dataRate);
        text += "\n";
    }
    // Written beside and renamed over the old list in one step, so the
    // server always finds a whole list, and every change as a new file.
    const QString path = m_dir.filePath("control/faults");
    WriteBytes(path + ".new", text);
    if (std::rename((path + ".new").toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0)
        throw std::runtime_error("cannot replace the FTP server's faults");
}

std::vector<std::string> FtpServer::Commands() const {
    return ReadLines(m_dir.filePath("control/commands.log").toStdString());
}

std::vector<FtpServer::TimedLine> FtpServer::Timeline() const {
    std::vector<TimedLine> lines;
    // If timeline.log does not exist yet, the result is an empty list.
    QFile f(m_dir.filePath("control/timeline.log"));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    // Each line is "seconds text", split at the first space: "12.5 USER anonymous" gives at 12.5
    // and text "USER anonymous". Lines with no space, such as the empty piece after the final
    // newline, are dropped.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int space = line.indexOf(' ');
        if (space >= 0)
            lines.push_back({line.left(space).toDouble(), line.mid(space + 1).toStdString()});
    }
    return lines;
}

std::vector<FtpServer::Session> FtpServer::Sessions() const {
    // Sessions do not overlap in the benchmarks this serves; a new CONNECT
    // begins the next one.
    std::vector<Session> sessions;
    // last is also set at CONNECT, so the first gap is measured from the connect. For example,
    // CONNECT 10.0, USER 10.2, PASS 10.5 and DISCONNECT 11.0 give gaps 0.2 and 0.3, and seconds
    // 1.0.
    double began = 0, last = 0;
    for (const TimedLine& line : Timeline()) {
        if (line.text == "CONNECT") {
            sessions.emplace_back();
            began = line.at;
        } else if (sessions.empty()) {
            continue;
        } else if (line.text == "DISCONNECT") {
            sessions.back().seconds = line.at - began;
        } else {
            sessions.back().commands.push_back(line.text);
            sessions.back().gaps.push_back(line.at - last);
        }
        last = line.at;
    }
    return sessions;
}

int FtpServer::ConnectionsOpened() const {
    const auto lines = Commands();
    // Only lines that are exactly "CONNECT" are counted.
    return static_cast<int>(std::count(lines.begin(), lines.end(), "CONNECT"));
}

int FtpServer::ConnectionsOpen(int settleMs) const {
    QDeadlineTimer deadline(settleMs);
    for (;;) {
        // Rereads the log every 20 ms until the open count reaches zero or the deadline passes.
        // With settleMs 0 it returns the first count.
        const auto lines = Commands();
        const int open = static_cast<int>(std::count(lines.begin(), lines.end(), "CONNECT") -
                                          std::count(lines.begin(), lines.end(), "DISCONNECT"));
        if (open == 0 || deadline.hasExpired())
            return open;
        QThread::msleep(20);
    }
}
