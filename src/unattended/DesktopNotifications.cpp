#include "unattended/DesktopNotifications.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

DesktopNotifications::DesktopNotifications()
    : m_bus(QDBusConnection::sessionBus()) {}

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus)
    : m_bus(bus) {}

void DesktopNotifications::Show(const Notice& notice) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvalen-controller"));
    // "Stopped" asks to be seen; "works again" is news that can wait.
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue<uchar>(notice.kind == Notice::Kind::Stopped ? 2 : 1));
    call << QStringLiteral("Corvalen Controller") << uint(0)
         << QStringLiteral("corvalen-controller") << QString::fromStdString(notice.summary)
         << QString::fromStdString(notice.body) << QStringList() << hints << int(-1);
    // No service, or one that hangs: the answer, when it comes, is ignored.
    m_bus.send(call);
}
