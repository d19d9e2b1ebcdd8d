/*
 * Keeps one running copy per work folder. Claim takes a lock file named from a hash of the
 * folder's real path, and the copy that gets it calls Listen to open a local socket with the same
 * base name. A copy that finds the lock held calls AskFirstToShow, which connects, sends
 * kShowRequest and waits for kShownReply. Serve reads one line from each connection, emits
 * ShowRequested on a match, and then disconnects.
 */
#include "unattended/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <unistd.h>

namespace {

// A socket's path must fit sockaddr_un (108 bytes with its NUL).
constexpr size_t kMaxSocketPath = 100;
// A request still without a newline past this many bytes is aborted; kShowRequest itself is five
// bytes.
constexpr qint64 kMaxRequestBytes = 64;

std::string BaseName(const std::string& workFolder) {
    // The real path: a folder reached through a link is the same folder.
    const QString real = QFileInfo(QString::fromStdString(workFolder)).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so in that case the path is
    // hashed as it was given.
    const QByteArray key = (real.isEmpty() ? QString::fromStdString(workFolder) : real).toUtf8();
    // The user id keeps two users' copies apart. The 16 hex digits are the first 8 bytes of the
    // SHA-256 digest.
    return "corvalen-controller-" + std::to_string(::getuid()) + "-" +
           QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

int Left(const QDeadlineTimer& deadline) {
    // Qt's wait calls take int milliseconds and read -1 as no limit. The clamp keeps each wait
    // between 1 ms and INT32_MAX, even when the deadline has passed (0) or never expires (-1).
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, INT32_MAX));
}

std::string Joined(const std::string& folder, const std::string& name) {
    return (folder.ends_with('/') ? folder : folder + "/") + name;
}

} // namespace

SingleInstance::SingleInstance(const std::string& workFolder, const std::string& runtimeDir) {
    const std::string base = BaseName(workFolder);
    m_lockPath = Joined(runtimeDir, base + ".lock");
    m_socketPath = Joined(runtimeDir, base + ".sock");
    // sockaddr_un cannot hold a longer path, so the socket moves to /tmp under the same base name.
    // The lock path has no such bound and stays in the runtime folder.
    if (m_socketPath.size() > kMaxSocketPath)
        m_socketPath = Joined("/tmp", base + ".sock");
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

SingleInstance::Role SingleInstance::Claim() {
    m_lock = std::make_unique<QLockFile>(QString::fromStdString(m_lockPath));
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    // tryLock(0) does not wait. A stale lock, whose process is gone, is removed and taken here.
    if (m_lock->tryLock(0)) {
        Listen();
        return Role::First;
    }
    // LockFailedError means a live process holds the lock. Any other error, such as no permission
    // or a missing folder, gives Unknown.
    if (m_lock->error() == QLockFile::LockFailedError)
        return Role::Second;
    m_problem = "cannot use the lock file " + m_lockPath;
    return Role::Unknown;
}

void SingleInstance::Listen() {
    // Holding the lock, any socket left under the name is a crashed copy's.
    const QString name = QString::fromStdString(m_socketPath);
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::Serve);
    if (!m_server->listen(name))
        m_problem =
            "cannot listen on " + m_socketPath + ": " + m_server->errorString().toStdString();
}

void SingleInstance::Serve() {
    // One newConnection signal can cover several pending sockets, so the loop drains them all.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // readyRead can arrive with only part of the line. Keep waiting for the rest, unless
            // the bytes pile up past the bound.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequestBytes);
            if (line == kShowRequest) {
                emit ShowRequested();
                socket->write(kShownReply);
                socket->flush();
            }
            // A line that does not match gets no reply. Every connection is closed after one line,
            // and the disconnected signal then deletes the socket.
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::AskFirstToShow(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The first copy takes the lock a moment before it listens.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(m_socketPath));
        // While the first copy holds the lock but is not yet listening, the connect fails. The
        // loop then sleeps 50 ms and tries again until the deadline.
        if (socket.waitForConnected(Left(deadline))) {
            socket.write(kShowRequest);
            socket.waitForBytesWritten(Left(deadline));
            QByteArray reply;
            while (!reply.contains('\n') && !deadline.hasExpired() &&
                   socket.waitForReadyRead(Left(deadline)))
                reply += socket.readAll();
            // Once connected there is no retry: a wrong, partial or missing reply returns false at
            // once.
            return reply == kShownReply;
        }
        QThread::msleep(50);
    }
    return false;
}
