#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A private D-Bus session bus for a test: dbus-daemon with a configuration
// that starts no service of its own, so the test meets only the services it
// registers and never the user's bus. Ready when constructed (address()
// empty when dbus-daemon could not start); stopped by the destructor.
//
//   SessionBus bus;
//   QDBusConnection connection = bus.Connect("recorder");
//   env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address()); // for a child
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const QString& address() const { return m_address; }
    // A connection of this process to the bus, under a name of the test's
    // choosing (one per name).
    QDBusConnection Connect(const QString& name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};
