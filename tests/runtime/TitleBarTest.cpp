// The title bar and frame the program draws where the desktop draws none:
// the windows' own area unchanged inside them, and buttons that do what a
// desktop's title bar does without joining the windows' tab order.

#include "RuntimeFixture.h"

#include "app/Project.h"
#include "runtime/TitleBar.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <gmock/gmock.h>

namespace zvtest {
namespace {

    // The bar's buttons by their accessible names, left to right.
    std::vector<std::string> buttonNames(QWidget& window)
    {
        auto* bar = window.findChild<QWidget*>(QStringLiteral("titleBar"));
        if (!bar)
            return {};
        auto buttons = bar->findChildren<QAbstractButton*>();
        std::ranges::sort(buttons, {}, [](const QAbstractButton* b) { return b->x(); });
        std::vector<std::string> names;
        for (const QAbstractButton* b : buttons)
            names.push_back(text(b->accessibleName()));
        return names;
    }

    QAbstractButton* button(QWidget& window, const char* name)
    {
        for (auto* b : window.findChildren<QAbstractButton*>())
            if (b->accessibleName() == QLatin1String(name))
                return b;
        return nullptr;
    }

    // The pointer moved over a point of the window's own, no button down.
    void hover(QWidget& window, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
    }

    std::vector<std::string> focusOrderOf(const runtime::FormWindow& window)
    {
        std::vector<std::string> names;
        for (const QWidget* w : window.focusOrder())
            names.push_back(text(w->objectName()));
        return names;
    }

    class TitleBarTest : public RuntimeTest { };

    TEST_F(TitleBarTest, FramesEachWindowAroundItsOwnUnchangedArea)
    {
        // The windows as the platform frames them, then in the program's
        // frame: the same pixels, focus order and size inside it.
        struct Plain {
            QImage surface;
            QSize size;
            std::vector<std::string> focus;
        };
        std::map<std::string, Plain> plain;
        // Form3 is reached through Form2, which stays.
        const char* windows[] = { "Form1", "About", "Form3", "Form2" };
        start(app::windowTable());
        for (const char* name : windows) {
            if (name != std::string_view("Form2"))
                reach(name);
            runtime::FormWindow* w = live(name);
            ASSERT_NE(w, nullptr) << name;
            plain[name] = { snapshot(*w->surface()), w->size(), focusOrderOf(*w) };
        }
        rt().end();
        settle();

        start(app::windowTable(), TitleBars::program);
        const QMargins frame = runtime::TitleBar::margins();
        std::map<std::string, std::vector<std::string>> buttons;
        for (const char* name : windows) {
            if (name != std::string_view("Form2"))
                reach(name);
            runtime::FormWindow* w = live(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(w->size(), plain[name].size.grownBy(frame)) << name;
            EXPECT_EQ(w->surface()->geometry().bottomRight(), w->rect().marginsRemoved(frame).bottomRight()) << name;
            if (QMenuBar* menu = w->menuBar()) {
                EXPECT_EQ(menu->geometry().topLeft(), QPoint(frame.left(), frame.top())) << name;
            }
            EXPECT_EQ(snapshot(*w->surface()), plain[name].surface) << name << "'s own area changed in the frame";
            EXPECT_EQ(focusOrderOf(*w), plain[name].focus) << name;
            for (auto* b : w->findChild<QWidget*>(QStringLiteral("titleBar"))->findChildren<QAbstractButton*>())
                EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << name << ": " << text(b->accessibleName());
            buttons[name] = buttonNames(*w);
        }
        // The frame shows where a drag resizes a sizable window, and only
        // the frame: the window's own area keeps its pointer.
        runtime::FormWindow* form3 = live("Form3");
        hover(*form3, QPoint(1, form3->height() / 2));
        EXPECT_EQ(form3->cursor().shape(), Qt::SizeHorCursor);
        hover(*form3, QPoint(form3->width() - 1, form3->height() - 1));
        EXPECT_EQ(form3->cursor().shape(), Qt::SizeFDiagCursor);
        EXPECT_EQ(form3->surface()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(form3->findChild<QWidget*>(QStringLiteral("titleBar"))->cursor().shape(), Qt::ArrowCursor);
        runtime::FormWindow* about = live("About");
        hover(*about, QPoint(1, about->height() / 2));
        EXPECT_EQ(about->cursor().shape(), Qt::ArrowCursor) << "the About window has a fixed size";

        // The buttons the windows' flags ask for, named in their language.
        EXPECT_THAT(buttons["Form1"], testing::ElementsAre("Minimise", "Maximise", "Close"));
        EXPECT_THAT(buttons["About"], testing::ElementsAre("Close"));
        EXPECT_THAT(buttons["Form3"], testing::ElementsAre("ย่อเล็กสุด", "ขยายใหญ่สุด", "ปิด"));
    }

    TEST_F(TitleBarTest, ButtonsMinimiseMaximiseAndCloseAsTheDesktopsDo)
    {
        start(app::windowTable(), TitleBars::program);
        runtime::FormWindow* form1 = live("Form1");
        ASSERT_NE(form1, nullptr);

        button(*form1, "Maximise")->click();
        settle();
        EXPECT_TRUE(form1->isMaximized());
        ASSERT_NE(button(*form1, "Restore"), nullptr) << "the maximise button is not named for what it does now";
        button(*form1, "Restore")->click();
        settle();
        EXPECT_FALSE(form1->isMaximized());
        EXPECT_NE(button(*form1, "Maximise"), nullptr);

        // A double-click on the bar away from its buttons does the same.
        QWidget* bar = form1->findChild<QWidget*>(QStringLiteral("titleBar"));
        ASSERT_NE(bar, nullptr);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(40, runtime::TitleBar::barHeight / 2));
        settle();
        EXPECT_TRUE(form1->isMaximized());
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(40, runtime::TitleBar::barHeight / 2));
        settle();
        EXPECT_FALSE(form1->isMaximized());

        button(*form1, "Minimise")->click();
        settle();
        EXPECT_TRUE(form1->isMinimized());
        form1->showNormal();
        settle();

        // Close is the platform's close: the About window goes, Form1 stays;
        // then the last window goes and the program ends with 0.
        reach("About");
        button(*live("About"), "Close")->click();
        settle();
        EXPECT_THAT(rt().loadedWindows(), testing::ElementsAre("Form1"));
        button(*live("Form1"), "Close")->click();
        settle();
        EXPECT_TRUE(rt().ended());
        EXPECT_EQ(rt().exitCode(), 0);
        EXPECT_THAT(reports(), testing::IsEmpty());
    }

} // namespace
} // namespace zvtest
