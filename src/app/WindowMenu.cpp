/*
 * Builds a window-owned QMenu of system commands; Popup shows it modally, and DefaultCommand
 * carries out the four standard commands, ignoring any other number.
 */
#include "app/WindowMenu.h"

#include "app/Resources.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

WindowMenu::WindowMenu(QWidget& window, const StringTable& strings,
                       std::function<void(unsigned)> onCommand)
    : m_menu(new QMenu(&window)) {
    // Each item stores its command number as data and passes it to a copy of onCommand when
    // triggered.
    const auto add = [&](const QString& text, unsigned command) {
        QAction* action = m_menu->addAction(text);
        action->setData(command);
        QObject::connect(action, &QAction::triggered, m_menu,
                         [onCommand, command] { onCommand(command); });
    };
    add(QMenu::tr("&Restore"), SC_RESTORE);
    add(QMenu::tr("Mi&nimize"), SC_MINIMIZE);
    add(QMenu::tr("Ma&ximize"), SC_MAXIMIZE);
    m_menu->addSeparator();
    add(QMenu::tr("&Close"), SC_CLOSE);
    const std::string about = strings.Load(Resources::IDS_ABOUTBOX);
    m_menu->addSeparator();
    if (!about.empty())
        add(QString::fromLocal8Bit(about), Resources::IDM_ABOUTBOX);
    add(QMenu::tr("&Options..."), Resources::IDM_OPTIONS);
}

// The QPointer is null once the menu dies with its parent window.
void WindowMenu::Popup(const QPoint& at) const {
    if (m_menu)
        m_menu->exec(at);
}

void WindowMenu::DefaultCommand(QWidget& window, unsigned command) {
    // The low four bits are masked off, so 0xF062 acts as SC_CLOSE (0xF060).
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        window.close();
        break;
    case SC_MINIMIZE:
        window.showMinimized();
        break;
    case SC_MAXIMIZE:
        window.showMaximized();
        break;
    case SC_RESTORE:
        window.showNormal();
        break;
    default:
        break;
    }
}
