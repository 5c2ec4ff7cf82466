#include "runtime/TextRequestBounds.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace runtime {

namespace {
    const QString objectTree = QStringLiteral("/org/a11y/atspi/accessible");
    const QString objectPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

    // The text interface of the object a request is addressed to, found the
    // way the bridge finds it: by the unique id that ends its path.
    QAccessibleTextInterface* textAt(const QString& path)
    {
        if (!path.startsWith(objectPrefix))
            return nullptr;
        bool number = false;
        const uint id = QStringView(path).mid(objectPrefix.size()).toUInt(&number);
        QAccessibleInterface* iface = number ? QAccessible::accessibleInterface(id) : nullptr;
        return iface && iface->isValid() ? iface->textInterface() : nullptr;
    }

    // The request with its offsets or length bounded; arguments of the wrong
    // type or count are left for the bridge to refuse.
    QList<QVariant> bounded(const QDBusMessage& message)
    {
        QList<QVariant> arguments = message.arguments();
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.a11y.atspi.Text") && member == QLatin1String("GetRangeExtents")
            && message.signature() == QLatin1String("iiu")) {
            // Offsets outside the text add nothing to the range's extents;
            // -1 as the end stands for the end of the text.
            if (const QAccessibleTextInterface* text = textAt(message.path())) {
                const int count = text->characterCount();
                const int end = arguments.at(1).toInt();
                arguments[0] = std::clamp(arguments.at(0).toInt(), 0, count);
                if (end != -1)
                    arguments[1] = std::clamp(end, 0, count);
            }
        } else if (message.interface() == QLatin1String("org.a11y.atspi.EditableText")
            && member == QLatin1String("InsertText") && message.signature() == QLatin1String("isi")) {
            // No more is inserted than the client sent.
            const auto sent = static_cast<int>(arguments.at(1).toString().size());
            arguments[2] = std::clamp(arguments.at(2).toInt(), 0, sent);
        }
        return arguments;
    }

    class Bounds final : public QDBusVirtualObject {
    public:
        explicit Bounds(QDBusVirtualObject* bridge)
            : QDBusVirtualObject(bridge)
            , m_bridge(bridge)
        {
        }

        QString introspect(const QString& path) const override { return m_bridge->introspect(path); }

        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
        {
            // The copy shares the request, so the bridge's reply still goes
            // to the client that asked.
            QDBusMessage request = message;
            request.setArguments(bounded(message));
            return m_bridge->handleMessage(request, connection);
        }

    private:
        QDBusVirtualObject* m_bridge;
    };

    // The bridge names its connection to the accessibility bus "a11y" and
    // serves the whole object tree from one virtual object.
    void standInFront()
    {
        QDBusConnection bus(QStringLiteral("a11y"));
        if (!bus.isConnected())
            return;
        QObject* registered = bus.objectRegisteredAt(objectTree);
        auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
        if (!bridge || dynamic_cast<Bounds*>(bridge))
            return;
        auto* bounds = new Bounds(bridge);
        bus.unregisterObject(objectTree);
        if (!bus.registerVirtualObject(objectTree, bounds, QDBusConnection::SubPath)) {
            // Serving without the bounds beats not serving at all.
            delete bounds;
            bus.registerVirtualObject(objectTree, bridge, QDBusConnection::SubPath);
        }
    }

    // The bridge turns accessibility on first and starts serving the bus
    // right after, so the check runs once the event loop is back.
    class Activation final : public QAccessible::ActivationObserver {
    public:
        void accessibilityActiveChanged(bool active) override
        {
            if (active)
                QTimer::singleShot(0, &standInFront);
        }
    };
}

void boundTextRequests()
{
    static Activation activation;
    static const bool installed = (QAccessible::installActivationObserver(&activation), true);
    (void)installed;
    if (QAccessible::isActive())
        QTimer::singleShot(0, &standInFront);
}

} // namespace runtime
