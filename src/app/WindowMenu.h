#pragma once

#include <QMenu>
#include <QPointer>
#include <functional>

class QPoint;
class QWidget;
class StringTable;

// The window's system menu. Linux window managers do not let a program
// extend theirs, so the window offers its own as its context menu: the
// usual items, then a separator and the About item (string 101) when that
// string is not empty, then "Options...". Each item sends its system
// command number.
class WindowMenu {
public:
    // System commands of the default processing (the Windows SC_ values).
    static constexpr unsigned SC_MINIMIZE = 0xF020;
    static constexpr unsigned SC_MAXIMIZE = 0xF030;
    static constexpr unsigned SC_CLOSE = 0xF060;
    static constexpr unsigned SC_RESTORE = 0xF120;

    WindowMenu(QWidget& window, const StringTable& strings,
               std::function<void(unsigned command)> onCommand);

    QMenu* menu() const { return m_menu; }
    void Popup(const QPoint& at) const;

    // What the window does with a command it does not handle itself.
    static void DefaultCommand(QWidget& window, unsigned command);

private:
    QPointer<QMenu> m_menu;
};
