/*
 * Holds the shared machinery of the widget tests: a fixture that owns one runtime per test,
 * helpers that drive its live windows the way user input would, and readers that turn widgets and
 * pixels into strings. Each action helper (click, choose, press, type) looks up the live window by
 * name, fails through an assertion when the window or control is missing, acts on the real widget,
 * and then settles. start() creates the runtime. TearDown() checks that it left no reference
 * problems before destroying it. SetUp() empties the shared record of delivered clicks so that
 * each test sees only its own.
 */
#include "RuntimeFixture.h"

#include "TestWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>

namespace zvtest {

// processEvents does not run DeferredDelete events outside a nested event loop, so they are sent
// explicitly; without that, unloaded windows would still exist when the test inspects them.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The grab is converted to ARGB32 so that pixel() always reads one known format.
QImage snapshot(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// A point outside the image gives an invalid colour, which hex() prints as "(outside)".
QColor pixel(const QImage& image, QPoint at) { return image.valid(at) ? QColor(image.pixel(at)) : QColor(); }

std::string hex(const QColor& c)
{
    return c.isValid() ? c.name(QColor::HexRgb).toUpper().toStdString() : std::string("(outside)");
}

std::string text(const QString& s) { return s.toStdString(); }

// Everything from the first " [" onward is cut; a family without a bracket comes back unchanged.
std::string familyOf(const QFontInfo& info)
{
    std::string family = text(info.family());
    if (const auto bracket = family.find(" ["); bracket != std::string::npos)
        family.erase(bracket);
    return family;
}

void RuntimeTest::SetUp() { deliveredClicks().clear(); }

// The message naming the first problem is only built when the expectation fails, so front() is
// never read on an empty list. Destroying the runtime and then settling removes its widgets before
// the next test starts.
void RuntimeTest::TearDown()
{
    if (m_runtime) {
        const auto problems = m_runtime->referenceProblems();
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    m_runtime.reset();
    settle();
}

// The error reporter and the title-bar choice are set before start(), so errors raised while
// starting still reach reports(). The final settle lets the first windows appear.
runtime::QtRuntime& RuntimeTest::start(std::span<const windows::WindowClass* const> table, TitleBars titleBars)
{
    m_runtime = std::make_unique<runtime::QtRuntime>(table);
    m_runtime->setErrorReporter([this](const std::string& message) { m_reports.push_back(message); });
    if (titleBars == TitleBars::program)
        m_runtime->drawTitleBars();
    m_runtime->start();
    settle();
    return *m_runtime;
}

runtime::FormWindow* RuntimeTest::live(std::string_view name) const
{
    return m_runtime ? m_runtime->liveWindow(name) : nullptr;
}

// An ASSERT inside this helper ends only the helper, not the calling test. The reference count is
// checked right after the synchronous click, before any posted events run.
void RuntimeTest::click(std::string_view window, std::string_view control)
{
    runtime::FormWindow* w = live(window);
    ASSERT_NE(w, nullptr) << window << " is not loaded";
    auto* button = qobject_cast<QAbstractButton*>(w->widgetNamed(control));
    ASSERT_NE(button, nullptr) << window << " has no button " << control;
    button->click();
    EXPECT_EQ(rt().referencesHeld(), 0) << "after a click on " << window << "." << control;
    settle();
}

// "Form3" passes both of the last two tests, so it first opens Form2 through Command114 and then
// chooses Form2's mAbout. Any other name does nothing.
void RuntimeTest::reach(std::string_view window)
{
    if (window == "About")
        choose("Form1", "mAbout");
    if (window == "Form2" || window == "Form3")
        click("Form1", "Command114");
    if (window == "Form3")
        choose("Form2", "mAbout");
}

void RuntimeTest::choose(std::string_view window, std::string_view menuItem)
{
    runtime::FormWindow* w = live(window);
    ASSERT_NE(w, nullptr) << window << " is not loaded";
    ASSERT_NE(w->menuBar(), nullptr) << window << " has no menu bar";
    // findChild searches the whole bar recursively, so an item inside a submenu is found by its
    // object name, and the first match wins.
    auto* action = w->menuBar()->findChild<QAction*>(QString::fromUtf8(menuItem.data(), menuItem.size()));
    ASSERT_NE(action, nullptr) << window << " has no menu item " << menuItem;
    action->trigger();
    EXPECT_EQ(rt().referencesHeld(), 0) << "after choosing " << window << "." << menuItem;
    settle();
}

void RuntimeTest::press(std::string_view window, int key, Qt::KeyboardModifiers modifiers)
{
    runtime::FormWindow* w = live(window);
    ASSERT_NE(w, nullptr) << window << " is not loaded";
    // When nothing in the window has the focus, the key goes to the window itself.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    EXPECT_EQ(rt().referencesHeld(), 0);
    settle();
}

std::string RuntimeTest::focusIn(std::string_view window) const
{
    const runtime::FormWindow* w = live(window);
    if (!w)
        return "(not loaded)";
    return w->focusWidget() ? text(w->focusWidget()->objectName()) : std::string("(none)");
}

std::string RuntimeTest::textOf(std::string_view window, std::string_view textBox) const
{
    const runtime::FormWindow* w = live(window);
    const auto* box = w ? qobject_cast<QLineEdit*>(w->widgetNamed(textBox)) : nullptr;
    return box ? text(box->text()) : std::string("(no text box)");
}

std::vector<std::string> RuntimeTest::panelOf(std::string_view window) const
{
    std::vector<std::string> texts;
    // The five boxes always come back in this order; a missing one reads "(no text box)".
    for (const char* box : { "txt1", "txt2", "txt3", "txt4", "txt5" })
        texts.push_back(textOf(window, box));
    return texts;
}

void RuntimeTest::type(std::string_view window, std::string_view textBox, const QString& typed)
{
    runtime::FormWindow* w = live(window);
    ASSERT_NE(w, nullptr) << window << " is not loaded";
    auto* box = qobject_cast<QLineEdit*>(w->widgetNamed(textBox));
    ASSERT_NE(box, nullptr) << window << " has no text box " << textBox;
    // The box is focused first, as it would be when the user clicks into it and types.
    box->setFocus();
    QTest::keyClicks(box, typed);
    settle();
}

} // namespace zvtest
