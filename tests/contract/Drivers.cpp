/*
 * Builds the two Drivers the contract tests run against: one over the in-process FakeRuntime and
 * one over the Qt runtime, where clicks reach real buttons and menu actions. Both forward state
 * queries and failure injection straight to their runtime. Both also append each unhandled runtime
 * error to the shared m_unhandled list, together with the windows loaded and the references held
 * at that moment. They differ only in how such an error arrives: the double catches it as an
 * exception, and the Qt runtime passes it to an error reporter.
 */
#include "Drivers.h"

#include "FakeRuntime.h"
#include "RuntimeFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace contract {

namespace {

    // Drives FakeRuntime directly, so an action is a plain call and a runtime error escapes it as
    // an exception.
    class DoubleDriver final : public Driver {
    public:
        explicit DoubleDriver(std::span<const windows::WindowClass* const> table)
            : m_runtime(table)
        {
        }

        void start() override { m_runtime.start(); }
        void click(std::string_view window, std::string_view control, std::optional<std::int16_t> index) override
        {
            // A RuntimeError that leaves the click is one no handler caught, so it is recorded
            // rather than allowed to end the test; the click's own result is discarded.
            try {
                (void)m_runtime.click(window, control, index);
            } catch (const forms::RuntimeError& error) {
                m_unhandled.push_back({ error.what(), m_runtime.loadedWindows(), m_runtime.referencesHeld() });
            }
        }
        void close(std::string_view window) override { m_runtime.close(window); }

        forms::Runtime& runtime() override { return m_runtime; }
        Windows loadedWindows() const override { return m_runtime.loadedWindows(); }
        bool ended() const override { return m_runtime.ended(); }
        int referencesHeld() const override { return m_runtime.referencesHeld(); }
        std::vector<std::string> referenceProblems() const override { return m_runtime.referenceProblems(); }
        void failNth(forms::Operation op, int n, forms::Status status) override { m_runtime.failNth(op, n, status); }

    private:
        testing_support::FakeRuntime m_runtime;
    };

    // Clicks go through the live widgets and menu actions, and every action
    // is followed by what the event loop does next, as for the user.
    class QtDriver final : public Driver {
    public:
        explicit QtDriver(std::span<const windows::WindowClass* const> table)
            : m_runtime(std::make_unique<runtime::QtRuntime>(table))
        {
            // The Qt runtime reports unhandled errors through this callback instead of throwing.
            // The lambda captures this, and the runtime it is handed to is owned by this driver
            // and reset in its destructor.
            m_runtime->setErrorReporter([this](const std::string& message) {
                m_unhandled.push_back({ message, m_runtime->loadedWindows(), m_runtime->referencesHeld() });
            });
        }
        ~QtDriver() override
        {
            // Destroys the runtime explicitly before the final settle, rather than leaving it to
            // member destruction after the destructor body.
            m_runtime.reset();
            zvtest::settle();
        }

        void start() override
        {
            m_runtime->start();
            zvtest::settle();
        }
        // The index is ignored here. A control name is tried as a button first, and a menu action
        // of that name is used only when no button matches.
        void click(std::string_view window, std::string_view control, std::optional<std::int16_t>) override
        {
            runtime::FormWindow* live = m_runtime->liveWindow(window);
            // An unloaded window makes the click a no-op, and no settle follows.
            if (!live)
                return;
            const QString name = QString::fromUtf8(control.data(), static_cast<qsizetype>(control.size()));
            QAction* action = live->menuBar() ? live->menuBar()->findChild<QAction*>(name) : nullptr;
            if (auto* button = qobject_cast<QAbstractButton*>(live->widgetNamed(control)))
                button->click();
            else if (action)
                action->trigger();
            else
                ADD_FAILURE() << window << " has no button or menu item " << control;
            zvtest::settle();
        }
        void close(std::string_view window) override
        {
            // Closing calls the widget's close, as the platform's command would; an unloaded
            // window is skipped, but the loop still settles.
            if (runtime::FormWindow* live = m_runtime->liveWindow(window))
                live->close();
            zvtest::settle();
        }

        forms::Runtime& runtime() override { return *m_runtime; }
        Windows loadedWindows() const override { return m_runtime->loadedWindows(); }
        bool ended() const override { return m_runtime->ended(); }
        int referencesHeld() const override { return m_runtime->referencesHeld(); }
        std::vector<std::string> referenceProblems() const override { return m_runtime->referenceProblems(); }
        void failNth(forms::Operation op, int n, forms::Status status) override { m_runtime->failNth(op, n, status); }

    private:
        std::unique_ptr<runtime::QtRuntime> m_runtime;
    };

} // namespace

// Any value other than Which::Double yields the Qt driver.
std::unique_ptr<Driver> makeDriver(Which which, std::span<const windows::WindowClass* const> table)
{
    if (which == Which::Double)
        return std::make_unique<DoubleDriver>(table);
    return std::make_unique<QtDriver>(table);
}

const char* nameOf(Which which) { return which == Which::Double ? "Double" : "Qt"; }

} // namespace contract
