/*
 * Builds the tray icon once: three marked copies of the program icon, and a context menu whose
 * items call the given functions. Update then swaps the icon and the tooltip only when they
 * change, and enables or disables Publish now.
 */
#include "unattended/TrayIcon.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

// The fallback after the switch is reached only for a value outside the three enumerators.
QColor MarkColor(TrayStatus::State state) {
    switch (state) {
    case TrayStatus::State::Waiting:
        return QColor(0x9e, 0x9e, 0x9e);
    case TrayStatus::State::Publishing:
        return QColor(0x2e, 0xa0, 0x43);
    case TrayStatus::State::Failing:
        return QColor(0xd3, 0x2f, 0x2f);
    }
    return Qt::gray;
}

} // namespace

TrayIcon::TrayIcon(const QIcon& programIcon, Actions actions) {
    // Icons are stored at the enum's integer value, so the three states must stay 0, 1 and 2 to
    // fit m_stateIcons.
    for (const auto state :
         {TrayStatus::State::Waiting, TrayStatus::State::Publishing, TrayStatus::State::Failing})
        m_stateIcons[static_cast<size_t>(state)] = StateIcon(programIcon, state);
    // Each lambda checks its function first, so an empty std::function in Actions makes its item
    // do nothing.
    m_menu.addAction(QStringLiteral("Show window"), this, [f = actions.showWindow] {
        if (f)
            f();
    });
    m_publishNow = m_menu.addAction(QStringLiteral("Publish now"), this, [f = actions.publishNow] {
        if (f)
            f();
    });
    m_menu.addSeparator();
    m_menu.addAction(QStringLiteral("Quit"), this, [f = actions.quit] {
        if (f)
            f();
    });
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [f = actions.showWindow](QSystemTrayIcon::ActivationReason reason) {
                if (f &&
                    (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
                    f();
            });
    // Sets the first icon and tooltip at once, and starts with Publish now disabled.
    Update(TrayStatus{}, false);
}

TrayIcon::~TrayIcon() {
    m_icon.hide();
}

bool TrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::Update(const TrayStatus& status, bool canPublishNow) {
    // The null check catches the first call, when m_state already equals Waiting but no icon is
    // set yet.
    if (m_icon.icon().isNull() || status.state != m_state)
        m_icon.setIcon(m_stateIcons[static_cast<size_t>(status.state)]);
    m_state = status.state;
    // Each change of the tooltip goes to the desktop; most ticks bring none
    // but the countdown's.
    const QString tooltip = QString::fromStdString(status.title + "\n" + status.tooltip);
    if (tooltip != m_tooltip) {
        m_tooltip = tooltip;
        m_icon.setToolTip(tooltip);
    }
    m_publishNow->setEnabled(canPublishNow);
}

QIcon TrayIcon::StateIcon(const QIcon& programIcon, TrayStatus::State state) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        programIcon.paint(&painter, pixmap.rect());
        // A dot in the lower right corner, ringed so that it reads on any panel.
        const qreal dot = size * 0.5;
        const QRectF mark(size - dot, size - dot, dot, dot);
        painter.setPen(QPen(Qt::white, std::max(1.0, size / 16.0)));
        painter.setBrush(MarkColor(state));
        painter.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
