#pragma once

#include "ServedFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <initializer_list>
#include <string>
#include <vector>

// A real FTP server for tests: pyftpdlib (tests/support/ftp_server.py) run by
// /usr/bin/python3 on 127.0.0.1 and a free port. The anonymous user may read,
// write, rename and delete in a fresh root folder. The server is ready when
// the constructor returns and is killed by the destructor; it also ends by
// itself when the test process goes away or after `lifetimeSeconds` (ten
// minutes unless a long benchmark asks for more).
//
//   FtpServer server;                        // a well-behaved server
//   server.WriteFile("Corv2.ini", "Refresh = 5\r\n");
//   ftp.SetPort(server.port());              // connect to 127.0.0.1
//   ...
//   EXPECT_EQ(server.ReadFile("1234.jpg"), jpegBytes);
//
//   FtpServer refusing({FtpServer::Fault::RefuseStor});
//   server.SetFaults({FtpServer::Fault::StallData}); // from the next command on
//
// Faults make the server misbehave in one way each; see Fault.
class FtpServer : public ServedFolder {
public:
    enum class Fault {
        RefuseStor,        // STOR answers 550, nothing is stored
        RefuseDele,        // DELE answers 550
        RefuseRenameOver,  // RNTO onto an existing file answers 550
        RefuseRename,      // RNFR answers 502: no renaming at all
        DropMidTransfer,   // RETR/STOR move part of the data, then both connections drop
        StallBanner,       // new connections never get their greeting
        StallData,         // RETR/STOR open the data channel and move nothing
        RefuseConnections, // constructor only: port() is a port where nothing listens
        RefuseLogin,       // PASS answers 530
        HangConnect,       // constructor only: connects to port() wait for ever
        SlowData,          // data moves at SetDataRate (about 40 KB/s), acknowledged as slowly
        SlowReplies,       // every reply comes late by SetReplyDelay (default 1 s)
        StopAnswering,     // commands get no reply at all
        FailEpsvData,      // EPSV answers with a port on which nothing listens
        AllowedNamesOnly,  // uploads and renames only to plain "name.jpg/.log/.ini" (553)
        RefuseOverwrite,   // STOR or RNTO onto an existing file answers 553
        AutoRename,        // STOR onto an existing file lands as "name.1" with a 226
        EndlessData,       // RETR of an existing file never ends; SIZE is not offered
    };

    explicit FtpServer(std::initializer_list<Fault> faults = {}, int lifetimeSeconds = 600);
    ~FtpServer();
    // Kills the server now: its connections close as if it had crashed.
    void Stop();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    int port() const override { return m_port; }
    // Absolute path of the folder the anonymous user sees as "/".
    std::string root() const override;

    // Replaces the active faults; the server reads them before each command,
    // so they apply to connections that are already open.
    void SetFaults(std::initializer_list<Fault> faults);
    void SetFaults(const std::vector<Fault>& faults);
    // How late SlowReplies answers, from the next SetFaults on.
    void SetReplyDelay(double seconds) { m_replyDelay = seconds; }
    // How fast SlowData moves data, in bytes a second, from the next
    // SetFaults on (0: the server's own pace, about 40 KB/s).
    void SetDataRate(double bytesPerSecond) { m_dataRate = bytesPerSecond; }

    // The command lines the server received so far, in order ("USER anonymous",
    // "STOR 1234.part-1a2b3c4d.jpg", ...), with "CONNECT" and "DISCONNECT" for
    // each control connection.
    std::vector<std::string> Commands() const override;
    // Every line of Commands() with the time it came, in seconds of a
    // monotonic clock.
    struct TimedLine {
        double at = 0;
        std::string text;
    };
    std::vector<TimedLine> Timeline() const;
    // The control connections so far as the server saw them, in the order
    // they began: their commands, and the time from connect to disconnect.
    struct Session {
        std::vector<std::string> commands;
        std::vector<double> gaps; // seconds before each command, from the one before
        double seconds = 0;       // 0 while open
    };
    std::vector<Session> Sessions() const;
    // Control connections opened so far, and those still open. A connection
    // closed by the client shows up a moment later; this waits up to
    // `settleMs` for the count to drop to zero.
    int ConnectionsOpened() const;
    int ConnectionsOpen(int settleMs = 2000) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    double m_replyDelay = 1.0;
    double m_dataRate = 0;
};
