/*
 * Starts dbus-daemon with the test configuration, takes the first line it prints as the bus
 * address, hands out named connections to that address, and in the destructor closes each named
 * connection before stopping the daemon.
 */
#include "SessionBus.h"

SessionBus::SessionBus() {
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments(
        {QStringLiteral("--config-file=" CORVALEN_TEST_SUPPORT_DIR "/session-bus.conf"),
         QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(10000))
        return;
    // Waits for a whole line, up to 10 s per wait; if none comes, readLine returns what there is,
    // possibly nothing, so address() may be empty.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

SessionBus::~SessionBus() {
    for (const QString& name : m_names)
        QDBusConnection::disconnectFromBus(name);
    // Terminate first, kill only when the daemon has not ended within 10 s.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
    m_daemon.waitForFinished(10000);
}

QDBusConnection SessionBus::Connect(const QString& name) {
    m_names << name;
    return QDBusConnection::connectToBus(m_address, name);
}
