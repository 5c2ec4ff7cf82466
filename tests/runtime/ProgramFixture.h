#pragma once

// What the tests of the program's own windows from the keyboard share: the
// program started at Form1, the focus put on a control, and the element
// buttons found by their symbols.

#include "RuntimeFixture.h"

#include "app/Project.h"
#include "catalogue/Catalogue.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zvtest {

// The control of the element with this symbol; a symbol that names no
// single element is refused.
inline std::string elementControl(std::string_view symbol)
{
    const auto all = catalogue::all();
    if (std::ranges::count(all, symbol, &catalogue::Element::symbol) != 1)
        throw std::invalid_argument("no single element has the symbol " + std::string(symbol));
    return std::string(std::ranges::find(all, symbol, &catalogue::Element::symbol)->control);
}

inline const std::vector<std::string> emptyPanel(5);

class ProgramTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        start(app::windowTable());
        ASSERT_THAT(rt().loadedWindows(), testing::ElementsAre("Form1"));
    }

    void TearDown() override
    {
        EXPECT_TRUE(reports().empty()) << "unexpected runtime error: " << reports().front();
        RuntimeTest::TearDown();
    }

    // Shows `window` and puts the focus on one of its controls.
    void focusOn(std::string_view window, const std::string& name)
    {
        reach(window);
        ASSERT_NE(live(window), nullptr) << window << " is not loaded";
        QWidget* widget = live(window)->widgetNamed(name);
        ASSERT_NE(widget, nullptr) << window << " has no control " << name;
        widget->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(focusIn(window), name);
    }
};

} // namespace zvtest
