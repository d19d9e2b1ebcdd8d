#pragma once

#include "unattended/StoppedNotices.h"

#include <QDBusConnection>

// Shows a notice on the desktop.
class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void Show(const Notice& notice) = 0;
};

// Notices through org.freedesktop.Notifications on the session bus. The call
// does not wait for an answer: without a bus or a notification service the
// notice is dropped and nothing else happens; the tray and its tooltip
// still tell.
class DesktopNotifications : public INotifier {
public:
    // The session bus of the environment.
    DesktopNotifications();
    explicit DesktopNotifications(const QDBusConnection& bus);

    void Show(const Notice& notice) override;

    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

private:
    QDBusConnection m_bus;
};
