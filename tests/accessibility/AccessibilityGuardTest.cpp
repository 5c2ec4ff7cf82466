// The guard on the accessibility bus when the toolkit's bridge is not where
// the guard looks for it: one line on standard error instead of silence.
// The offscreen platform starts no bridge, so a private bus and the
// bridge's connection without the bridge stand for a toolkit whose bridge
// moved.

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A session bus of the test's own, ended with it.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (m_daemon.waitForStarted(10000) && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Standard error goes into a pipe while this lives.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_read = ends[0];
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
    }
    ~CapturedStandardError()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
        if (m_read >= 0)
            ::close(m_read);
    }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    [[nodiscard]] std::string said() const
    {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while (m_read >= 0 && (n = ::read(m_read, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int m_read = -1;
    int m_saved = -1;
};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(AccessibilityGuard, SaysOnceWhenTheBridgesObjectIsMissing)
{
    const PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const QString a11yName = QStringLiteral("a11y");
    QDBusConnection a11y = QDBusConnection::connectToBus(bus.address(), a11yName);
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client"));
    ASSERT_TRUE(a11y.isConnected());
    ASSERT_TRUE(client.isConnected());
    // Accessibility comes on as the bridge would turn it on; the guard of
    // the application (tests/runtime/QtTestMain.cpp) takes the path.
    QAccessible::setActive(true);
    ASSERT_NE(a11y.objectRegisteredAt(QStringLiteral("/org/a11y/atspi/accessible")), nullptr);

    std::string said;
    {
        const CapturedStandardError captured;
        // A call a screen reader sends first; twice, and said once.
        for (int i = 0; i < 2; ++i) {
            const QDBusMessage reply = client.call(
                QDBusMessage::createMethodCall(a11y.baseService(), QStringLiteral("/org/a11y/atspi/accessible/root"),
                    QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole")),
                QDBus::BlockWithGui, 10000);
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
        }
        said = captured.said();
    }
    EXPECT_EQ(occurrences(said,
                  "zumo-vellacor: screen readers get no answers: the bridge's object is not at "
                  "/org/a11y/atspi/registry/deviceeventcontroller (the toolkit's AT-SPI bridge is not laid out as "
                  "in Qt 6.4)\n"),
        1u)
        << said;

    QAccessible::setActive(false);
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(a11yName);
}

}
