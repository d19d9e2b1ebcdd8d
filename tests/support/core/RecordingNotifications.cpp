/*
 * Stands in for the desktop's notification server on the given bus: the constructor exports all
 * slots at the usual path and takes the well-known name, Notify appends each request to shown, and
 * the destructor gives both back.
 */
#include "RecordingNotifications.h"

RecordingNotifications::RecordingNotifications(QDBusConnection connection)
    : m_connection(std::move(connection)) {
    // True only when both succeed; with && the name is not claimed when exporting the object
    // fails.
    m_registered = m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                               this, QDBusConnection::ExportAllSlots) &&
                   m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

RecordingNotifications::~RecordingNotifications() {
    m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

uint RecordingNotifications::Notify(const QString& app, uint, const QString& icon,
                                    const QString& summary, const QString& body, const QStringList&,
                                    const QVariantMap& hints, int) {
    shown.push_back({app, icon, summary, body, hints});
    // The id is the count after the append: 1 for the first, 2 for the second; replacesId is not
    // looked at, so a replacement gets a new id too.
    return static_cast<uint>(shown.size());
}

QString RecordingNotifications::GetServerInformation(QString& vendor, QString& version,
                                                     QString& specVersion) {
    vendor = QStringLiteral("tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("recording");
}
