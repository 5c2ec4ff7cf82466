/*
 * Drives the application's windows through a FakeRuntime to check what an element button writes
 * into the five text boxes of its window. Each test starts the fake from the application's window
 * table, clicks controls by name, and then reads the boxes back or inspects the fake's call log,
 * keeping only entries that begin with "Text ". Besides the values shown, the tests check that a
 * click leaves no reference held and no reference problem. They also check that a failure injected
 * with failNth stops the handler part way.
 */
#include "FakeRuntime.h"
#include "app/Project.h"
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

using testing_support::FakeRuntime;

namespace {

// The boxes in the order a selection fills them: name, number, weight, melting point, boiling
// point. panelOf returns their texts in this order.
const char* const panel[] = { "txt1", "txt2", "txt3", "txt4", "txt5" };

class Selection : public ::testing::Test {
protected:
    FakeRuntime runtime { app::windowTable() };

    void SetUp() override { runtime.start(); }

    std::vector<std::string> panelOf(std::string_view window) const
    {
        std::vector<std::string> texts;
        for (const char* box : panel)
            texts.push_back(runtime.text(window, box));
        return texts;
    }

    // Only the text writes from the fake's log, so the order checks ignore every other recorded
    // call made between them.
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        for (const std::string& call : runtime.calls())
            if (call.starts_with("Text "))
                out.push_back(call);
        return out;
    }
};

TEST_F(Selection, WritesTheFiveTextsInOrder)
{
    EXPECT_EQ(runtime.click("Form1", "Command33"), 0);
    EXPECT_EQ(writes(),
        (std::vector<std::string> {
            "Text Form1.txt1 = Iron",
            "Text Form1.txt2 = 26",
            "Text Form1.txt3 = 55.847",
            "Text Form1.txt4 = 1535 C",
            "Text Form1.txt5 = 2750 C",
        }));
    EXPECT_EQ(panelOf("Form1"), (std::vector<std::string> { "Iron", "26", "55.847", "1535 C", "2750 C" }));
    EXPECT_EQ(runtime.referencesHeld(), 0);
    EXPECT_TRUE(runtime.referenceProblems().empty());
}

// Every catalogue record must fill Form1's panel with its own five texts. Form2 is then reached
// through Command114 and checked with two of its buttons.
TEST_F(Selection, EveryElementButtonSelectsItsOwnRecordOnBothWindows)
{
    for (const catalogue::Element& e : catalogue::all()) {
        ASSERT_EQ(runtime.click("Form1", e.control), 0);
        EXPECT_EQ(panelOf("Form1"),
            (std::vector<std::string>({ std::string(e.name), std::string(e.number), std::string(e.weight),
                std::string(e.melting), std::string(e.boiling) })))
            << e.control;
    }
    ASSERT_EQ(runtime.click("Form1", "Command114"), 0);
    ASSERT_TRUE(runtime.isLoaded("Form2"));
    ASSERT_EQ(runtime.click("Form2", "Command52"), 0);
    EXPECT_EQ(panelOf("Form2"), (std::vector<std::string> { "Thallium", "81", "204.37", "303.5 C", "1457.10 C" }));
    ASSERT_EQ(runtime.click("Form2", "Command18"), 0);
    EXPECT_EQ(panelOf("Form2"), (std::vector<std::string> { "Titanium", "22", "47.90", "1660 C", "3287 C" }));
    EXPECT_EQ(runtime.referencesHeld(), 0);
}

TEST_F(Selection, ClickingTheSameButtonTwiceGivesTheSamePanelAndReplacesTypedText)
{
    ASSERT_EQ(runtime.click("Form1", "Command1"), 0);
    const auto first = panelOf("Form1");
    // The second click on the same button must replace the typed weight, so each click writes
    // every box again.
    runtime.type("Form1", "txt3", "typed by the user");
    ASSERT_EQ(runtime.click("Form1", "Command1"), 0);
    EXPECT_EQ(panelOf("Form1"), first);
    EXPECT_EQ(first, (std::vector<std::string> { "Hydrogen", "1", "1.0079", "-259.14C", "-252.87c" }));
}

TEST_F(Selection, AFailingWriteStopsTheRestAndRaisesAnErrorNamingTheTextBox)
{
    ASSERT_EQ(runtime.click("Form1", "Command33"), 0); // Iron
    runtime.clearCalls();
    // The third write of the next click fails. Arsenic's name and number have already been
    // written, so the panel ends with those two and Iron's weight and temperatures. The log still
    // holds three writes, the failed one among them.
    runtime.failNth(forms::Operation::SetText, 3, forms::status::outOfMemory);
    try {
        (void)runtime.click("Form1", "Command60"); // Arsenic
        FAIL() << "the failing write raised no error";
    } catch (const forms::RuntimeError& error) {
        EXPECT_EQ(error.object(), "Form1.txt3");
        EXPECT_EQ(error.interface(), forms::Interface::TextBox);
        EXPECT_EQ(error.operation(), forms::Operation::SetText);
        EXPECT_EQ(error.status(), forms::status::outOfMemory);
        EXPECT_NE(std::string(error.what()).find("Form1.txt3"), std::string::npos);
    }
    EXPECT_EQ(panelOf("Form1"), (std::vector<std::string> { "Arsenic", "33", "55.847", "1535 C", "2750 C" }));
    EXPECT_EQ(writes().size(), 3u);
    EXPECT_EQ(runtime.referencesHeld(), 0);
    EXPECT_TRUE(runtime.referenceProblems().empty());
}

TEST_F(Selection, AFailingControlReferenceStopsBeforeItsWrite)
{
    // The second control lookup fails, so only txt1 has been written and the other boxes keep the
    // empty text they had at start. Each box is therefore looked up just before its own write.
    runtime.failNth(forms::Operation::ControlReference, 2, forms::status::failure);
    EXPECT_THROW((void)runtime.click("Form1", "Command33"), forms::RuntimeError);
    EXPECT_EQ(panelOf("Form1"), (std::vector<std::string> { "Iron", "", "", "", "" }));
    EXPECT_EQ(runtime.referencesHeld(), 0);
}

TEST_F(Selection, ClicksOnNonElementControlsLeaveThePanelAlone)
{
    ASSERT_EQ(runtime.click("Form1", "Command33"), 0);
    runtime.clearCalls();
    // Controls that select no element, including a label, a text box and a shape, must answer with
    // 0 and make no runtime call at all.
    for (const char* control :
        { "Command107", "Command108", "Command113", "Command115", "Label1", "Label7", "txt1", "Shape1" })
        EXPECT_EQ(runtime.click("Form1", control), 0) << control;
    EXPECT_TRUE(runtime.calls().empty());
    EXPECT_EQ(panelOf("Form1"), (std::vector<std::string> { "Iron", "26", "55.847", "1535 C", "2750 C" }));
}

} // namespace
