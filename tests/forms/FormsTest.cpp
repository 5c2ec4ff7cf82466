/*
 * Checks the forms layer's contract against a FakeRuntime built from the application's window
 * table. It covers reference counting of forms::Ref, how check turns statuses into RuntimeError,
 * what Unload holds, and how deliverClick dispatches to bound handlers. Each test gets a fresh
 * fixture whose runtime is already started.
 */
#include "forms/Forms.h"
#include "FakeRuntime.h"
#include "app/Project.h"

#include <gtest/gtest.h>

using testing_support::FakeRuntime;

namespace {

class Contract : public ::testing::Test {
protected:
    FakeRuntime runtime { app::windowTable() };
    void SetUp() override { runtime.start(); }
};

TEST_F(Contract, ReferencesAreReleasedOnEveryPathAndMovedNotCopied)
{
    {
        forms::Ref window = forms::defaultInstance(runtime, "Form1");
        EXPECT_EQ(runtime.referencesHeld(), 1);
        // Moving a Ref transfers its one reference instead of adding a second, so the count stays
        // 1.
        forms::Ref moved = std::move(window);
        EXPECT_EQ(runtime.referencesHeld(), 1);
        forms::Ref other = forms::defaultInstance(runtime, "Form2");
        // Move-assigning over a Ref releases the Form1 reference it held and takes Form2's, so the
        // count is 1, not 2.
        moved = std::move(other);
        EXPECT_EQ(runtime.referencesHeld(), 1);
    }
    EXPECT_EQ(runtime.referencesHeld(), 0);
    // When setText throws, stack unwinding destroys the Ref, and the zero count afterwards checks
    // that.
    try {
        const forms::Ref window = forms::defaultInstance(runtime, "Form1");
        forms::setText(window, "NoSuchBox", "x");
        FAIL() << "a control the window lacks gave no error";
    } catch (const forms::RuntimeError& error) {
        EXPECT_EQ(error.object(), "Form1.NoSuchBox");
        EXPECT_EQ(error.operation(), forms::Operation::ControlReference);
    }
    EXPECT_EQ(runtime.referencesHeld(), 0);
    EXPECT_TRUE(runtime.referenceProblems().empty());
}

TEST_F(Contract, CheckRaisesOnlyNegativeStatusesAndNamesEverything)
{
    // Only negative statuses raise, so 0 and the positive 1 both pass.
    EXPECT_NO_THROW(forms::check(0, "Form1", forms::Interface::Form, forms::Operation::Show));
    EXPECT_NO_THROW(forms::check(1, "Form1", forms::Interface::Form, forms::Operation::Show));
    try {
        forms::check(forms::status::outOfMemory, "Form2.txt4", forms::Interface::TextBox, forms::Operation::SetText);
        FAIL() << "a negative status raised nothing";
    } catch (const forms::RuntimeError& error) {
        const std::string text = error.what();
        // The message must name the object, the interface, the operation and the status in
        // hexadecimal.
        for (const char* part : { "Form2.txt4", "TextBox", "write of Text", "0x8007000E" })
            EXPECT_NE(text.find(part), std::string::npos) << part << " is missing from: " << text;
        EXPECT_EQ(error.status(), forms::status::outOfMemory);
    }
}

TEST_F(Contract, UnloadHoldsTheWindowForTheCallAlone)
{
    const forms::Ref window = forms::defaultInstance(runtime, "Form1");
    forms::Unload(window);
    EXPECT_FALSE(runtime.isLoaded("Form1"));
    // During Unload two references exist; afterwards only the caller's remains, even though the
    // window is no longer loaded.
    EXPECT_EQ(runtime.heldAtLastUnload(), 2) << "the caller's reference and the call's own";
    EXPECT_EQ(runtime.referencesHeld(), 1);
}

forms::Status failingHandler(forms::Runtime&, forms::ObjectId, const forms::Click&) { return forms::status::failure; }
// Handlers are plain function pointers that cannot capture, so the counting handler reports
// through these globals; calls is reset by the test.
int calls = 0;
std::optional<std::int16_t> lastIndex;
forms::Status countingHandler(forms::Runtime&, forms::ObjectId, const forms::Click& click)
{
    ++calls;
    lastIndex = click.index;
    return 0;
}

TEST_F(Contract, DeliveryRunsTheBoundHandlerOnlyAndRaisesAFailingStatus)
{
    const forms::Binding bindings[] = {
        { "Good", forms::Event::Click, &countingHandler },
        { "Bad", forms::Event::Click, &failingHandler },
    };
    const forms::Ref window = forms::defaultInstance(runtime, "Form1");
    calls = 0;
    // A click on a control with no binding runs nothing and returns 0.
    EXPECT_EQ(forms::deliverClick(runtime, window.id(), bindings, { "Unbound" }), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(forms::deliverClick(runtime, window.id(), bindings, { "Good", 1 }), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastIndex, std::optional<std::int16_t>(1));
    // The Bad handler's failure status comes back as a thrown RuntimeError, not as a returned
    // value.
    EXPECT_THROW((void)forms::deliverClick(runtime, window.id(), bindings, { "Bad" }), forms::RuntimeError);
}

} // namespace
