// Description changes sent to screen readers with their text.
#include "accessibility/DescriptionEvents.h"

#include "runtime/Diagnostics.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace runtime {

namespace {
    // Where the bridge (Qt 6.4, atspiadaptor.cpp) keeps its objects on the
    // accessibility bus, and the name of its connection there.
    constexpr auto busName = "a11y";
    constexpr auto objectPathPrefix = "/org/a11y/atspi/accessible/";
    constexpr auto rootPath = "/org/a11y/atspi/accessible/root";

    QAccessible::UpdateHandler toolkitHandler = nullptr;

    void handOn(QAccessibleEvent* event);

    // The change as AT-SPI defines it: the signal PropertyChange of
    // Event.Object on the object's path, with the property's name, two
    // unused numbers, the new text, and the application's root object.
    void sendDescriptionChange(QAccessibleEvent* event)
    {
        QAccessibleInterface* iface = event->accessibleInterface();
        if (!iface || !iface->isValid())
            return;
        QDBusConnection bus(QString::fromLatin1(busName));
        if (!bus.isConnected()) {
            // The bridge no longer joins the bus under the name read from
            // Qt 6.4; the change cannot be told.
            static const bool said
                = (sayOnStandardError("the toolkit's accessibility bus connection is not where it was: screen "
                                      "readers are not told of changed descriptions"),
                    true);
            (void)said;
            return;
        }
        const QString path = iface->role() == QAccessible::Application
            ? QString::fromLatin1(rootPath)
            : QString::fromLatin1(objectPathPrefix) + QString::number(QAccessible::uniqueId(iface));
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
        QDBusArgument root;
        root.beginStructure();
        root << bus.baseService() << QDBusObjectPath(QString::fromLatin1(rootPath));
        root.endStructure();
        signal << QStringLiteral("accessible-description") << 0 << 0
               << QVariant::fromValue(QDBusVariant(iface->text(QAccessible::Description))) << QVariant::fromValue(root);
        if (!bus.send(signal))
            sayOnStandardError("a changed description could not be sent to screen readers: "
                + bus.lastError().message().toStdString());
    }

    void onUpdate(QAccessibleEvent* event)
    {
        if (event->type() == QAccessible::DescriptionChanged) {
            if (QAccessible::isActive())
                sendDescriptionChange(event);
            return;
        }
        handOn(event);
    }

    // Every other event goes where it went before: to a handler installed
    // earlier, or to the bridge, which the toolkit calls when no handler is
    // installed.
    void handOn(QAccessibleEvent* event)
    {
        if (toolkitHandler) {
            toolkitHandler(event);
            return;
        }
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(&onUpdate);
    }
}

void installDescriptionEvents()
{
    static const bool installed = (toolkitHandler = QAccessible::installUpdateHandler(&onUpdate), true);
    (void)installed;
}

} // namespace runtime
