#pragma once

#include <QProcess>
#include <QString>

// A private X server for tests that need a real display (a tray, a window
// manager's view of the window). Its display number comes back from Xvfb
// itself, so two tests never take the same one. Stopped by the destructor.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when Xvfb could not start.
    const QString& display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};
