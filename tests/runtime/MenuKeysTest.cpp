// The menus of both main windows from the keyboard, through the live
// widgets: F10 opens the first drop-down as Alt with its letter does, and Esc
// goes back, from the drop-down to the menu bar and from the bar to the
// control that had the focus.

#include "ProgramFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace zvtest {
namespace {

    class QtMenuKeys : public ProgramTest, public testing::WithParamInterface<const char*> {
    protected:
        [[nodiscard]] QMenuBar* bar() const { return live(GetParam())->menuBar(); }

        // A key as the keyboard sends it: to the open drop-down, else to
        // the focused widget.
        static void key(int k)
        {
            QWidget* to
                = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, static_cast<Qt::Key>(k));
            settle();
        }
    };

    TEST_P(QtMenuKeys, F10OpensTheFirstMenuAndEscTwiceGoesBack)
    {
        const char* window = GetParam();
        focusOn(window, elementControl("Fe"));
        press(window, Qt::Key_F10);
        const auto* drop = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(drop, nullptr) << "F10 opened no menu";
        EXPECT_EQ(drop->menuAction()->objectName(), "mFile");
        ASSERT_NE(drop->activeAction(), nullptr);
        EXPECT_EQ(drop->activeAction()->objectName(), "mExit");
        key(Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(bar()->hasFocus()) << "Esc left the menu bar";
        key(Qt::Key_Escape);
        EXPECT_EQ(focusIn(window), elementControl("Fe"));

        // In the open menu Right moves along the bar, as after Alt with the
        // menu's letter; Esc then goes back to the element.
        press(window, Qt::Key_F10);
        key(Qt::Key_Right);
        ASSERT_NE(bar()->activeAction(), nullptr);
        EXPECT_EQ(bar()->activeAction()->objectName(), "mAbout");
        EXPECT_TRUE(bar()->hasFocus());
        key(Qt::Key_Escape);
        EXPECT_EQ(focusIn(window), elementControl("Fe"));
        EXPECT_EQ(panelOf(window), emptyPanel);
        EXPECT_FALSE(rt().ended());
    }

    // A menu bar can hold the focus outside its keyboard mode (given it by a
    // screen reader, say); Esc there gives the focus back to the control that
    // had it, where the toolkit's bar keeps it.
    TEST_P(QtMenuKeys, EscOnAMenuBarHoldingTheFocusGivesItBack)
    {
        const char* window = GetParam();
        focusOn(window, "txt2");
        bar()->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_TRUE(bar()->hasFocus());
        key(Qt::Key_Escape);
        EXPECT_EQ(focusIn(window), "txt2");
    }

    INSTANTIATE_TEST_SUITE_P(BothMainWindows, QtMenuKeys, testing::Values("Form1", "Form2"),
        [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

    // What the windows guard against: Qt 6.4's menu bar keeps the focus on Esc
    // outside its keyboard mode (FormWindow::eventFilter hands it back). When
    // this fails, the toolkit has changed, and the guard can go.
    TEST(QtToolkitMenuBar, KeepsTheFocusOnEscOutsideItsKeyboardMode)
    {
        QWidget window;
        auto* bar = new QMenuBar(&window);
        bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        auto* button = new QPushButton(QStringLiteral("x"), &window);
        button->move(0, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        bar->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_TRUE(bar->hasFocus());
        QTest::keyClick(bar, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(bar->hasFocus());
    }

} // namespace
} // namespace zvtest
