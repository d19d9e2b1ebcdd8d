#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

// A tray as a StatusNotifierItem desktop offers it: org.kde.StatusNotifierWatcher
// on the connection it is given (a private bus's), with a host registered,
// recording each item that registers. Through it a test reads an item's
// state and tooltip and clicks its menu, as the desktop's panel does.
class RecordingTrayHost : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit RecordingTrayHost(QDBusConnection connection);
    ~RecordingTrayHost() override;
    bool registered() const { return m_registered; }

    struct Item {
        QString service; // the bus name of the program
        QString path;    // of its StatusNotifierItem
    };
    const std::vector<Item>& Items() const { return m_items; }

    // Of the item, over the bus: a property of org.kde.StatusNotifierItem.
    QVariant Property(const Item& item, const QString& name) const;
    // The tooltip's title and text.
    std::optional<std::pair<QString, QString>> Tooltip(const Item& item) const;
    // The labels of the menu's items ("_" marks a mnemonic) and whether each
    // is enabled.
    struct MenuEntry {
        int id;
        QString label;
        bool enabled;
    };
    std::vector<MenuEntry> Menu(const Item& item) const;
    // Clicks a menu item by its label, as a panel does.
    bool Click(const Item& item, const QString& label) const;

    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const;

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);

private:
    QDBusConnection m_connection;
    bool m_registered = false;
    std::vector<Item> m_items;
};
