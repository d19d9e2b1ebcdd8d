/*
 * Runs a real proftpd as a child of timeout(1), started in no-daemon mode, with its configuration,
 * passwd and group files generated into a temporary "run" folder. proftpd cannot be given a
 * kernel-chosen port, so the constructor picks random ports and retries only when the port is in
 * use. A port counts as ready only when a connection there returns this instance's own banner,
 * which contains its temporary path, so a different server on that port is not mistaken for it.
 * Habits become configuration directives, and the commands log comes from an ExtendedLog written
 * to "run".
 */
#include "ProftpdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <crypt.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void WriteText(const QString& path, const std::string& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// Whether the server on 127.0.0.1:port greets with `banner` within a moment
// (another server may hold the port).
bool Greets(int port, const std::string& banner) {
    // The poll waits up to 2 s for the first bytes, then MSG_WAITALL reads exactly as many bytes
    // as the banner has. A short read or any different byte counts as no greeting, and the
    // trailing "\r\n" is left unread.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool greeted = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pollfd p{fd, POLLIN, 0};
        std::string reply(banner.size(), '\0');
        greeted = ::poll(&p, 1, 2000) == 1 &&
                  ::recv(fd, reply.data(), reply.size(), MSG_WAITALL) ==
                      static_cast<ssize_t>(reply.size()) &&
                  reply == banner;
        // QUIT ends the probe's session; its result is ignored, and MSG_NOSIGNAL keeps a closed
        // peer from raising SIGPIPE.
        if (greeted)
            (void)!::send(fd, "QUIT\r\n", 6, MSG_NOSIGNAL);
    }
    ::close(fd);
    return greeted;
}

// Falls back to the numeric uid, such as "1000", when the user has no passwd entry; GroupName does
// the same for the gid.
std::string UserName() {
    const passwd* user = ::getpwuid(::getuid());
    return user ? user->pw_name : std::to_string(::getuid());
}

std::string GroupName() {
    const group* g = ::getgrgid(::getgid());
    return g ? g->gr_name : std::to_string(::getgid());
}

// Produces lines indented for use inside the Anonymous block. Overwriting is on unless NoOverwrite
// is given. The name filter accepts "1234.jpg" but not "1234.part.jpg", because the part before
// the extension may not contain a dot. TransferRate limits STOR and RETR to 40.
std::string Directives(const std::vector<ProftpdServer::Habit>& habits) {
    using Habit = ProftpdServer::Habit;
    std::string text;
    auto has = [&](Habit h) { return std::find(habits.begin(), habits.end(), h) != habits.end(); };
    text += has(Habit::NoOverwrite) ? "  AllowOverwrite off\n" : "  AllowOverwrite on\n";
    if (has(Habit::AllowedNamesOnly))
        text += "  PathAllowFilter \"(^|/)[A-Za-z0-9_-]+\\.(jpg|log|ini)$\"\n";
    if (has(Habit::SlowData))
        text += "  TransferRate STOR,RETR 40\n";
    if (has(Habit::NoRename))
        text += "  <Limit RNFR RNTO>\n    DenyAll\n  </Limit>\n";
    if (has(Habit::NoDelete))
        text += "  <Limit DELE>\n    DenyAll\n  </Limit>\n";
    return text;
}

} // namespace

// Returns the first of the two paths that is executable, or an empty string, which the constructor
// treats as not installed.
std::string ProftpdServer::Binary() {
    for (const char* path : {"/usr/sbin/proftpd", "/usr/local/sbin/proftpd"})
        if (::access(path, X_OK) == 0)
            return path;
    return {};
}

ProftpdServer::ProftpdServer(const std::vector<Habit>& habits) {
    if (Binary().empty())
        throw std::runtime_error("proftpd is not installed");
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create the FTP server's folder");
    QDir(m_dir.path()).mkdir("root");
    QDir(m_dir.path()).mkdir("run");
    // proftpd cannot be told to take a port the kernel picks: try a few at
    // random in a range that the kernel does not hand out by itself.
    std::mt19937 random(std::random_device{}());
    // Up to ten attempts on ports from 20000 to 30000.
    std::uniform_int_distribution<int> ports(20000, 30000);
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (StartOn(ports(random), habits))
            return;
        // Only a port in use is worth another try.
        if (m_error.find("in use") == std::string::npos)
            break;
    }
    throw std::runtime_error("proftpd did not start: " + m_error);
}

// Includes the temporary folder's path, so each instance's banner is unique and Greets can tell it
// apart.
std::string ProftpdServer::Banner() const {
    return "proftpd for tests in " + m_dir.path().toStdString();
}

bool ProftpdServer::StartOn(int port, const std::vector<Habit>& habits) {
    const QString dir = m_dir.path();
    const std::string user = std::to_string(::getuid()), group = std::to_string(::getgid());
    const std::string run = (dir + "/run").toStdString();
    // proftpd's anonymous login changes root to its folder, which only root
    // may do. Run by another user, a plain account named "anonymous", with
    // the password libcurl gives anonymous logins, stands in for it.
    const bool asRoot = ::getuid() == 0;
    const std::string login = asRoot ? "anon" : "anonymous";
    // Without root, the login is a plain account whose password hash is built with crypt from a
    // SHA-512 ("$6$") salt; as root, the entry gets "x" in place of a hash.
    const std::string hash = asRoot ? "x" : ::crypt("ftp@example.com", "$6$corvalen$");
    // Fields are name:hash:uid:gid:gecos:home:shell, with the served root as the home folder.
    WriteText(dir + "/run/passwd",
              login + ":" + hash + ":" + user + ":" + group + "::" + root() + ":/bin/sh\n");
    WriteText(dir + "/run/group", login + ":x:" + group + ":\n");
    // Both account files are left readable and writable by their owner only.
    QFile::setPermissions(dir + "/run/passwd", QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(dir + "/run/group", QFile::ReadOwner | QFile::WriteOwner);
    std::string conf = "ServerType standalone\n"
                       "ServerIdent on \"" +
                       Banner() +
                       "\"\n"
                       "DefaultAddress 127.0.0.1\n"
                       "SocketBindTight on\n"
                       "UseIPv6 off\n"
                       "Port " +
                       std::to_string(port) +
                       "\n"
                       "User " +
                       UserName() +
                       "\n"
                       "Group " +
                       GroupName() +
                       "\n"
                       "WtmpLog off\n"
                       "UseReverseDNS off\n"
                       "DelayTable none\n"
                       "TransferLog none\n"
                       "ScoreboardFile " +
                       run +
                       "/scoreboard\n"
                       "PidFile " +
                       run +
                       "/pid\n"
                       "SystemLog " +
                       run +
                       "/system.log\n"
                       "LogFormat commands \"%r\"\n"
                       "ExtendedLog " +
                       run +
                       "/commands.log ALL commands\n"
                       "AuthOrder mod_auth_file.c\n"
                       "AuthUserFile " +
                       run +
                       "/passwd\n"
                       "AuthGroupFile " +
                       run +
                       "/group\n"
                       "RequireValidShell off\n"
                       "RootLogin on\n"
                       "TimeoutIdle 600\n";
    // As root, the habits apply inside an Anonymous block rooted at the served folder, with
    // "anonymous" an alias of "anon"; otherwise they apply at server level to the plain account.
    if (asRoot)
        conf += "<Anonymous " + root() +
                ">\n"
                "  User anon\n"
                "  Group anon\n"
                "  UserAlias anonymous anon\n"
                "  RequireValidShell off\n"
                "  RootLogin on\n" +
                Directives(habits) + "</Anonymous>\n";
    else
        conf += Directives(habits);
    // A slow line acknowledges data as slowly as it moves; a small receive
    // buffer makes the throttled server do the same.
    const bool slow = std::find(habits.begin(), habits.end(), Habit::SlowData) != habits.end();
    // The small receive buffer is added only with SlowData.
    WriteText(dir + "/run/proftpd.conf", conf + (slow ? "SocketOptions rcvbuf 8192\n" : ""));
    // Removed before each attempt, so the log holds only this attempt's messages.
    QFile::remove(dir + "/run/system.log");

    // timeout(1) ends the server should the test process die without a word.
    m_process.setProgram("timeout");
    // timeout stops the server after 600 s; -n keeps proftpd in the foreground as the watched
    // child, and -c names the generated configuration.
    m_process.setArguments(
        {"600", QString::fromStdString(Binary()), "-n", "-q", "-c", dir + "/run/proftpd.conf"});
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    QDeadlineTimer deadline(10000);
    // Probes for the banner until it appears, the process exits, or 10 s pass; waitForFinished(20)
    // acts as a pause that ends early if the process exits.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (Greets(port, "220 " + Banner())) {
            m_port = port;
            return true;
        }
        m_process.waitForFinished(20);
    }
    // Kept for the constructor, which retries only when this text reports a port in use.
    m_error = m_process.readAllStandardError().toStdString();
    m_process.kill();
    m_process.waitForFinished(2000);
    return false;
}

ProftpdServer::~ProftpdServer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first, and kills it only if it is still running after 3 s.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

std::string ProftpdServer::root() const {
    return m_dir.filePath("root").toStdString();
}

// commands.log is the ExtendedLog the configuration names, with one raw command line per entry.
std::vector<std::string> ProftpdServer::Commands() const {
    return ReadLines(m_dir.filePath("run/commands.log").toStdString());
}
