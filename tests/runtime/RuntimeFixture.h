#pragma once

// What the widget tests share: a runtime built for one test and torn down
// after it, clicks delivered through the live widgets, keys sent to the
// focused control, and pixels read back from what the widgets paint.

#include "runtime/FormWindow.h"
#include "runtime/QtRuntime.h"

#include <QColor>
#include <QFontInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zvtest {

// Runs what the runtime left for the event loop: pending events and the
// deferred deletion of unloaded windows. Every widget test settles this way.
void settle();

// What a widget paints, at one device-independent pixel per pixel.
[[nodiscard]] QImage snapshot(QWidget&);
[[nodiscard]] QColor pixel(const QImage&, QPoint);
// "#RRGGBB", so that a failing comparison reads as a colour.
[[nodiscard]] std::string hex(const QColor&);

[[nodiscard]] std::string text(const QString&);
// The family a font resolved to, without the foundry Qt appends when two
// foundries install the same family ("Z003 [urw]").
[[nodiscard]] std::string familyOf(const QFontInfo&);

class RuntimeTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the runtime for `table`, reporting unhandled errors into
    // reports(), and starts it; its windows carry the program's own title
    // bars when asked.
    enum class TitleBars : bool { platform, program };
    runtime::QtRuntime& start(std::span<const windows::WindowClass* const> table, TitleBars = TitleBars::platform);
    [[nodiscard]] runtime::QtRuntime& rt() { return *m_runtime; }

    // The live window; a test that needs it stops when it is not loaded.
    [[nodiscard]] runtime::FormWindow* live(std::string_view name) const;

    // A click on a button through its widget, and the choice of a menu item
    // through its action, as the user makes them. Afterwards no reference may
    // be held any more.
    void click(std::string_view window, std::string_view control);
    void choose(std::string_view window, std::string_view menuItem);
    // Shows one of the program's windows the way the user reaches it from
    // start: Form2 and Form3 through "Thai", About and Form3 through the
    // About items.
    void reach(std::string_view window);
    // A key press and release sent to the control that has the focus in the
    // window.
    void press(std::string_view window, int key, Qt::KeyboardModifiers = Qt::NoModifier);

    // The name of the control that has the focus in the window.
    [[nodiscard]] std::string focusIn(std::string_view window) const;
    [[nodiscard]] std::string textOf(std::string_view window, std::string_view textBox) const;
    [[nodiscard]] std::vector<std::string> panelOf(std::string_view window) const;
    void type(std::string_view window, std::string_view textBox, const QString& text);

    [[nodiscard]] const std::vector<std::string>& reports() const { return m_reports; }

private:
    std::unique_ptr<runtime::QtRuntime> m_runtime;
    std::vector<std::string> m_reports;
};

} // namespace zvtest
