/*
 * Plays the StatusNotifierWatcher on a given bus, keeping each registering item in m_items, and
 * reads items back over the bus as a panel would. Property is the base: a blocking Properties.Get
 * on the item. Tooltip unpacks the ToolTip structure, Menu fetches the whole dbusmenu layout from
 * the object the Menu property names, and Click finds an entry through Menu and sends it an Event.
 * Failed calls end in an invalid value, an empty list or false rather than an exception.
 */
#include "RecordingTrayHost.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// Bound on each blocking call, so a hung item fails the test instead of stopping it.
constexpr int kCallTimeoutMs = 10000;
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// A menu layout node (ia{sv}av), depth first.
void ReadLayout(const QDBusArgument& arg, std::vector<RecordingTrayHost::MenuEntry>& entries) {
    // Each node is a structure of id, property map and an array of children; the root (id 0) and
    // separators are not listed, but their children are still read. A missing "enabled" counts as
    // enabled.
    int id = 0;
    QVariantMap properties;
    arg.beginStructure();
    arg >> id >> properties;
    if (id != 0 && properties.value(QStringLiteral("type")).toString() != "separator")
        entries.push_back({id, properties.value(QStringLiteral("label")).toString(),
                           properties.value(QStringLiteral("enabled"), true).toBool()});
    // Each child is a variant wrapping another node, read recursively, so entries come out depth
    // first.
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        ReadLayout(child.variant().value<QDBusArgument>(), entries);
    }
    arg.endArray();
    arg.endStructure();
}

} // namespace

RecordingTrayHost::RecordingTrayHost(QDBusConnection connection)
    : m_connection(std::move(connection)) {
    // Slots, properties and signals are all exported so the Register methods, the three properties
    // and the Registered signal appear on the bus; registered holds only when the export and the
    // name claim both succeed.
    m_registered = m_connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                               QDBusConnection::ExportAllSlots |
                                                   QDBusConnection::ExportAllProperties |
                                                   QDBusConnection::ExportAllSignals) &&
                   m_connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

RecordingTrayHost::~RecordingTrayHost() {
    m_connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

QStringList RecordingTrayHost::items() const {
    QStringList names;
    // Each name is the service followed by the path, e.g. ":1.5/StatusNotifierItem".
    for (const Item& item : m_items)
        names << item.service + item.path;
    return names;
}

void RecordingTrayHost::RegisterStatusNotifierItem(const QString& service) {
    // A path names an object of the caller; a bus name, its usual path.
    if (service.startsWith('/'))
        m_items.push_back({message().service(), service});
    else
        m_items.push_back({service, QStringLiteral("/StatusNotifierItem")});
    // message() is the incoming call, so an item that passes a path is keyed by the caller's
    // unique name; the signal carries the argument exactly as given.
    emit StatusNotifierItemRegistered(service);
}

QVariant RecordingTrayHost::Property(const Item& item, const QString& name) const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        item.service, item.path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    // Properties.Get takes the interface name, then the property name.
    get << kItemInterface << name;
    const QDBusMessage reply = m_connection.call(get, QDBus::Block, kCallTimeoutMs);
    // An error reply gives an invalid QVariant; a good one wraps the value in a QDBusVariant,
    // unwrapped here.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

std::optional<std::pair<QString, QString>> RecordingTrayHost::Tooltip(const Item& item) const {
    const QVariant value = Property(item, QStringLiteral("ToolTip"));
    // ToolTip is (icon name, array of (width, height, pixels), title, text); the pixmaps are read
    // and thrown away only to reach the title and text.
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    QString icon, title, text;
    arg.beginStructure();
    arg >> icon;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        arg.beginStructure();
        arg >> width >> height >> pixels;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title >> text;
    arg.endStructure();
    return std::make_pair(title, text);
}

std::vector<RecordingTrayHost::MenuEntry> RecordingTrayHost::Menu(const Item& item) const {
    // An invalid or missing Menu property gives an empty path, hence no call.
    const QString path = Property(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(item.service, path, kMenuInterface,
                                                       QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth -1 asks for every level, and an empty list asks for all
    // properties; the reply is a revision and the layout, so the layout is argument 1.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, kCallTimeoutMs);
    std::vector<MenuEntry> entries;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        ReadLayout(reply.arguments().at(1).value<QDBusArgument>(), entries);
    return entries;
}

bool RecordingTrayHost::Click(const Item& item, const QString& label) const {
    const QString path = Property(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    for (const MenuEntry& entry : Menu(item)) {
        // Underscores are removed before comparing, so "_Quit" matches "Quit"; the first match is
        // clicked, whether enabled or not.
        if (QString(entry.label).remove('_') != label)
            continue;
        QDBusMessage event = QDBusMessage::createMethodCall(item.service, path, kMenuInterface,
                                                            QStringLiteral("Event"));
        // Event takes the entry id, the event name, variant data and a timestamp; only a method
        // reply counts as success, not an error reply.
        event << entry.id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
              << uint(0);
        return m_connection.call(event, QDBus::Block, kCallTimeoutMs).type() ==
               QDBusMessage::ReplyMessage;
    }
    // Also reached when the menu is empty or could not be read.
    return false;
}
