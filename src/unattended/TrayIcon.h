#pragma once

#include "unattended/TrayStatus.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <array>
#include <functional>

class QAction;

// The icon in the system tray: the program's icon with a mark for the state
// (grey waiting, green publishing, red failing), the tooltip, and a menu of
// "Show window", "Publish now" and "Quit". It only forwards: each menu item
// and a click on the icon call the function given for it.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> showWindow; // also a click on the icon
        std::function<void()> publishNow;
        std::function<void()> quit;
    };

    TrayIcon(const QIcon& programIcon, Actions actions);
    ~TrayIcon() override;

    // Whether the desktop has a tray now (StatusNotifierItem or XEmbed).
    static bool Available();

    void Show() { m_icon.show(); }
    void Hide() { m_icon.hide(); }
    bool IsShown() const { return m_icon.isVisible(); }

    void Update(const TrayStatus& status, bool canPublishNow);

    QMenu* Menu() { return &m_menu; }
    QAction* PublishNowAction() const { return m_publishNow; }
    const QSystemTrayIcon& Icon() const { return m_icon; }
    TrayStatus::State State() const { return m_state; }

    // The program's icon marked for a state.
    static QIcon StateIcon(const QIcon& programIcon, TrayStatus::State state);

private:
    QSystemTrayIcon m_icon;
    QMenu m_menu;
    QAction* m_publishNow = nullptr;
    std::array<QIcon, 3> m_stateIcons;
    TrayStatus::State m_state = TrayStatus::State::Waiting;
    QString m_tooltip;
};
