// A tray item and its menu read and clicked the way a desktop panel does: the item's
// properties over org.kde.StatusNotifierItem and its menu over com.canonical.dbusmenu.

#pragma once

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace kestro::test {

inline const QString kItemIface = QStringLiteral("org.kde.StatusNotifierItem");
inline const QString kMenuIface = QStringLiteral("com.canonical.dbusmenu");

// One entry of an exported menu, as GetLayout gives it.
struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuEntry> children;

    QString label() const { return properties.value("label").toString(); }
    bool separator() const { return properties.value("type").toString() == "separator"; }
    // What a panel shows: absent properties take their defaults (enabled, visible, no check).
    bool enabled() const { return properties.value("enabled", true).toBool(); }
    bool visible() const { return properties.value("visible", true).toBool(); }
    QString toggleType() const { return properties.value("toggle-type").toString(); }
    int toggleState() const { return properties.value("toggle-state", -1).toInt(); }
};

inline MenuEntry readMenuEntry(const QDBusArgument& argument) {
    MenuEntry entry;
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children.push_back(readMenuEntry(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return entry;
}

// The panel's side of one registered item, "service/path".
class PanelClient {
  public:
    PanelClient(QDBusConnection& bus, QString item) : bus_(bus), item_(std::move(item)) {}

    QString itemService() const { return item_.section('/', 0, 0); }
    QString itemPath() const { return "/" + item_.section('/', 1); }

    QVariant itemProperty(const QString& name) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            itemService(), itemPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get.setArguments({kItemIface, name});
        const QDBusMessage reply = bus_.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ADD_FAILURE() << "Get " << name.toStdString() << ": "
                          << reply.errorMessage().toStdString();
            return {};
        }
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QString menuPath() const { return itemProperty("Menu").value<QDBusObjectPath>().path(); }

    // The menu as a panel reads it when it opens it.
    std::optional<MenuEntry> menu() const {
        QDBusMessage layout = QDBusMessage::createMethodCall(itemService(), menuPath(), kMenuIface,
                                                             QStringLiteral("GetLayout"));
        layout.setArguments({0, -1, QStringList()});
        const QDBusMessage reply = bus_.call(layout, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            return std::nullopt;
        }
        return readMenuEntry(reply.arguments().at(1).value<QDBusArgument>());
    }

    // The labels of the menu's items, "-" for a separator, top to bottom.
    QStringList menuLabels() const {
        QStringList labels;
        if (const auto root = menu()) {
            for (const MenuEntry& entry : root->children) {
                labels << (entry.separator() ? QStringLiteral("-") : entry.label());
            }
        }
        return labels;
    }

    std::optional<MenuEntry> menuItem(const QString& label) const {
        if (const auto root = menu()) {
            for (const MenuEntry& entry : root->children) {
                if (entry.label() == label) {
                    return entry;
                }
            }
        }
        return std::nullopt;
    }

    // The user picks an item of the menu in the panel.
    bool clickMenuItem(const QString& label) const {
        const auto entry = menuItem(label);
        if (!entry) {
            return false;
        }
        QDBusMessage event = QDBusMessage::createMethodCall(itemService(), menuPath(), kMenuIface,
                                                            QStringLiteral("Event"));
        event.setArguments({entry->id, QStringLiteral("clicked"),
                            QVariant::fromValue(QDBusVariant(QString())), 0u});
        return bus_.call(event, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

    // The user clicks the item in the panel.
    bool activateItem() const {
        QDBusMessage activate = QDBusMessage::createMethodCall(
            itemService(), itemPath(), kItemIface, QStringLiteral("Activate"));
        activate.setArguments({100, 10});
        return bus_.call(activate, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

  private:
    QDBusConnection& bus_;
    QString item_;
};

}  // namespace kestro::test
