// Faults the monkey found, each cut down to the few events that show it.

#include "Monkey.h"
#include "RuntimeFixture.h"
#include "app/Project.h"
#include "runtime/FormWindow.h"
#include "runtime/QtRuntime.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvtest::settle;

// Found with seed 0x5A6E1100 at event 10795: OK on About, About on Form1's
// menu bar and OK on the About window again, all three clicked before the
// program handled the first. The last click was aimed at the window the first
// one unloaded; it must not unload the About window the second one opened.
TEST(QueuedClicks, ReachOnlyTheWindowTheyWereAimedAt)
{
    runtime::QtRuntime program(app::windowTable());
    std::vector<std::string> errors;
    program.setErrorReporter([&errors](const std::string& message) { errors.push_back(message); });
    program.start();
    settle();
    runtime::FormWindow* form1 = program.liveWindow("Form1");
    ASSERT_NE(form1, nullptr);
    QAction* aboutItem = form1->findChild<QAction*>(QStringLiteral("mAbout"));
    aboutItem->trigger();
    settle();
    QPointer<runtime::FormWindow> firstAbout = program.liveWindow("About");
    ASSERT_NE(firstAbout, nullptr);

    QWidget* ok = firstAbout->widgetNamed("Command1");
    monkey::queueClick(ok, ok->rect().center());
    monkey::queueClick(form1->menuBar(), form1->menuBar()->actionGeometry(aboutItem).center());
    monkey::queueClick(ok, ok->rect().center());
    settle();

    EXPECT_EQ(program.loadedWindows(), (std::vector<std::string> { "Form1", "About" }));
    EXPECT_TRUE(firstAbout.isNull());
    EXPECT_FALSE(program.ended());
    EXPECT_EQ(program.referencesHeld(), 0);
    EXPECT_TRUE(errors.empty());
}

} // namespace
