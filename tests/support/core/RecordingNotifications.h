#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// A notification service that records what it is asked to show: it owns
// org.freedesktop.Notifications on the connection it is given (a private
// bus's) and answers Notify with a new id each time.
class RecordingNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString app;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };

    explicit RecordingNotifications(QDBusConnection connection);
    ~RecordingNotifications() override;
    bool registered() const { return m_registered; }

    std::vector<Shown> shown;

public slots:
    uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    QDBusConnection m_connection;
    bool m_registered = false;
};
