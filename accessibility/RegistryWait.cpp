// The toolkit's AT-SPI bridge held back until the accessibility registry
// answers.
#include "accessibility/RegistryWait.h"

#include "runtime/Diagnostics.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace runtime {

namespace {
    // How long the registry has to answer before the program says it works
    // without screen readers for now; it is asked again as long as it is
    // silent.
    constexpr int answerMilliseconds = 3000;
    // The name the bridge gives its connection to the accessibility bus (Qt
    // 6.4). The wait asks on a connection of that name, which the bridge,
    // connecting under the same name, is then handed back: the program meets
    // screen readers with one connection, not a second one that comes and
    // goes.
    constexpr auto connectionName = "a11y";
}

// The bridge learns the accessibility bus's address from an object of its
// own, which asks the bus launcher on the session bus and, on its answer,
// connects to the bus and turns the bridge on (Qt 6.4: class DBusConnection,
// slot connectA11yBus(QString), reached by the launcher's answer as a queued
// call). The wait holds that answer back and asks the registry itself; once
// the registry answers it hands the object the address. Should the toolkit
// rename the slot, nothing is held back and the program says so; should it
// rename the class, nothing is held back and the registry suite fails.
class RegistryWait::Wait final : public QObject {
public:
    Wait()
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(this);
    }

    ~Wait() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_open || event->type() != QEvent::MetaCall || !watched
            || qstrcmp(watched->metaObject()->className(), "DBusConnection") != 0)
            return false;
        if (watched->metaObject()->indexOfSlot("connectA11yBus(QString)") < 0) {
            sayOnStandardError("the toolkit's accessibility bridge has changed: the program cannot wait for "
                               "the accessibility registry without waiting on it");
            open();
            return false;
        }
        m_bridgeConnection = watched;
        if (!m_asking) {
            m_asking = true;
            askLauncher();
        }
        return true;
    }

private:
    void askLauncher()
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        whenAnswered(QDBusConnection::sessionBus().asyncCall(call, answerMilliseconds), [this](QDBusPendingCall& done) {
            const QDBusPendingReply<QString> reply(done);
            if (reply.isError() || reply.value().isEmpty()) {
                // The launcher has just answered the bridge: it is asked
                // again a moment later.
                QTimer::singleShot(answerMilliseconds, this, [this] { askLauncher(); });
                return;
            }
            m_address = reply.value();
            const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QString::fromLatin1(connectionName));
            if (!bus.isConnected()) {
                open();
                return;
            }
            askRegistry();
        });
    }

    void askRegistry()
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("GetRegisteredEvents"));
        const QDBusConnection bus(QString::fromLatin1(connectionName));
        whenAnswered(bus.asyncCall(call, answerMilliseconds), [this](QDBusPendingCall& done) {
            const QDBusError::ErrorType error = done.isError() ? done.error().type() : QDBusError::NoError;
            if (error != QDBusError::NoReply && error != QDBusError::Timeout && error != QDBusError::TimedOut) {
                // An answer, or an error the bridge too gets at once.
                open();
                return;
            }
            if (!m_said) {
                m_said = true;
                sayOnStandardError("the accessibility registry does not answer: screen readers will find the "
                                   "program once it does");
            }
            askRegistry();
        });
    }

    template <typename Then> void whenAnswered(const QDBusPendingCall& call, Then then)
    {
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [then](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            then(*done);
        });
    }

    // The bridge gets the bus, as the launcher's answer would have given it.
    void open()
    {
        m_open = true;
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
        if (!m_bridgeConnection)
            return;
        QMetaObject::invokeMethod(
            m_bridgeConnection, "connectA11yBus", Qt::QueuedConnection, Q_ARG(QString, m_address));
        // The bridge comes on after the window it would have announced was
        // activated and focused: screen readers hear of both once it is on.
        QTimer::singleShot(0, this, [] {
            if (!QAccessible::isActive())
                return;
            if (QWidget* window = QApplication::activeWindow()) {
                QAccessible::State active;
                active.active = true;
                QAccessibleStateChangeEvent activated(window, active);
                QAccessible::updateAccessibility(&activated);
            }
            if (QWidget* focus = QApplication::focusWidget()) {
                QAccessibleEvent focused(focus, QAccessible::Focus);
                QAccessible::updateAccessibility(&focused);
            }
        });
    }

    QPointer<QObject> m_bridgeConnection;
    QString m_address;
    bool m_open = false;
    bool m_asking = false;
    bool m_said = false;
};

RegistryWait::RegistryWait()
    : m_wait(std::make_unique<Wait>())
{
}

RegistryWait::~RegistryWait() = default;

} // namespace runtime
