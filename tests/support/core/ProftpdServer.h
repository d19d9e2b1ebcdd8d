#pragma once

#include "ServedFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

// A second, independent FTP server for tests: Debian's proftpd, run in the
// foreground (proftpd -n -c FILE) as the test's own user from a configuration
// that the fixture writes, on 127.0.0.1. The anonymous user may read, write,
// rename and delete in a fresh root folder, unless a habit says otherwise.
// The server is ready when the constructor returns and is stopped by the
// destructor; it also ends by itself after ten minutes.
class ProftpdServer : public ServedFolder {
public:
    enum class Habit {
        AllowedNamesOnly, // uploads and renames only to plain "name.jpg/.log/.ini"
        NoRename,         // RNFR and RNTO are denied
        NoOverwrite,      // AllowOverwrite off: no STOR or RNTO onto an existing file
        NoDelete,         // DELE is denied
        SlowData,         // TransferRate of 40 KB/s each way
    };

    // The server's binary, or empty when it is not installed.
    static std::string Binary();

    explicit ProftpdServer(const std::vector<Habit>& habits = {});
    ~ProftpdServer() override;
    ProftpdServer(const ProftpdServer&) = delete;
    ProftpdServer& operator=(const ProftpdServer&) = delete;

    int port() const override { return m_port; }
    std::string root() const override;
    std::vector<std::string> Commands() const override;

private:
    bool StartOn(int port, const std::vector<Habit>& habits);
    std::string Banner() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    std::string m_error; // what the last start said on its way out
};
