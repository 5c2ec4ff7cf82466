// The program's four windows built and driven by the real runtime: element
// selection, focus, what a switch or a second Show does to the live windows,
// each through the live buttons and menu actions. Which windows each click
// and close leaves loaded, and when the program ends, the contract suite
// checks on this runtime and on the double from one table.

#include "RuntimeFixture.h"

#include "app/Project.h"
#include "runtime/Look.h"
#include "windows/ElementButton.h"
#include "windows/Grid.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>

namespace zvtest {
namespace {

    using testing::ElementsAre;
    using testing::ElementsAreArray;
    using Panel = std::vector<std::string>;

    class QtProgramWindows : public RuntimeTest {
    protected:
        void SetUp() override
        {
            RuntimeTest::SetUp();
            start(app::windowTable());
            ASSERT_THAT(rt().loadedWindows(), ElementsAre("Form1"));
        }

        void TearDown() override
        {
            EXPECT_TRUE(reports().empty()) << "unexpected runtime error: " << reports().front();
            RuntimeTest::TearDown();
        }

        // Shows `window` as the user reaches it; the test stops when it is
        // not loaded then.
        void reach(std::string_view window)
        {
            RuntimeTest::reach(window);
            ASSERT_NE(live(window), nullptr);
        }
    };

    const Panel empty { "", "", "", "", "" };
    const Panel iron { "Iron", "26", "55.847", "1535 C", "2750 C" };

    struct Selection {
        const char* window;
        const char* button;
        Panel panel;
    };

    void PrintTo(const Selection& s, std::ostream* os) { *os << s.window << "." << s.button; }

    class QtProgramSelection : public QtProgramWindows, public testing::WithParamInterface<Selection> { };

    TEST_P(QtProgramSelection, ElementButtonFillsThePanelOfItsOwnWindow)
    {
        reach(GetParam().window);
        EXPECT_EQ(panelOf(GetParam().window), empty);
        click(GetParam().window, GetParam().button);
        EXPECT_EQ(panelOf(GetParam().window), GetParam().panel);
    }

    INSTANTIATE_TEST_SUITE_P(Elements, QtProgramSelection,
        testing::Values(Selection { "Form1", "Command33", iron },
            Selection { "Form1", "Command52", { "Thallium", "81", "204.37", "303.5 C", "1457.10 C" } },
            Selection { "Form1", "Command18", { "Titanium", "22", "47.90", "1660 C", "3287 C" } },
            Selection { "Form1", "Command1", { "Hydrogen", "1", "1.0079", "-259.14C", "-252.87c" } },
            Selection { "Form2", "Command33", iron },
            Selection { "Form2", "Command112", { "Helium", "2", "4.0026", "-272C @ 26ATM C", "-268.6 C" } }),
        [](const testing::TestParamInfo<Selection>& info) {
            return std::string(info.param.window) + "_" + info.param.button;
        });

    struct LongText {
        const char* window;
        const char* button;
        const char* box;
        const char* text;
    };

    void PrintTo(const LongText& t, std::ostream* os) { *os << t.window << "." << t.button << " " << t.box; }

    class QtProgramLongText : public QtProgramWindows, public testing::WithParamInterface<LongText> { };

    // A text longer than its box shows its first characters, as an edit
    // control set by the program does: what the box shows after the click is
    // what it shows scrolled to its start.
    TEST_P(QtProgramLongText, BoxShowsTheTextFromItsFirstCharacter)
    {
        const LongText& t = GetParam();
        reach(t.window);
        click(t.window, t.button);
        auto* box = qobject_cast<QLineEdit*>(live(t.window)->widgetNamed(t.box));
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(text(box->text()), t.text);
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width() - 6)
            << "the text fits its box, so it cannot show a scrolled start";
        const QImage shown = snapshot(*box);
        box->home(false);
        EXPECT_TRUE(shown == snapshot(*box)) << "the box does not show the start of \"" << t.text << "\"";
    }

    INSTANTIATE_TEST_SUITE_P(Records, QtProgramLongText, testing::ValuesIn([] {
        const LongText records[] = {
            { "", "Command112", "txt4", "-272C @ 26ATM C" },
            { "", "Command60", "txt4", "817 C @ 28ATM" },
            { "", "Command60", "txt5", "Sublimes at 613" },
            { "", "Command80", "txt1", "Praseodymium" },
            { "", "Command21", "txt1", "Rutherfordium" },
        };
        std::vector<LongText> both;
        for (const char* window : { "Form1", "Form2" })
            for (LongText record : records) {
                record.window = window;
                both.push_back(record);
            }
        return both;
    }()),
        [](const testing::TestParamInfo<LongText>& info) {
            return std::string(info.param.window) + "_" + info.param.button + "_" + info.param.box;
        });

    TEST_F(QtProgramWindows, TypedTextStaysUntilTheNextSelectionReplacesIt)
    {
        type("Form1", "txt1", QStringLiteral("my note"));
        EXPECT_EQ(textOf("Form1", "txt1"), "my note");
        click("Form1", "Command33");
        EXPECT_EQ(panelOf("Form1"), iron);
    }

    // Esc is how a user backs out: on a main window it changes nothing, on
    // an element button or in a text box, although Cr carries the cancel
    // flag.
    TEST_F(QtProgramWindows, EscOnAMainWindowChangesNothing)
    {
        for (const char* window : { "Form1", "Form2" }) {
            reach(window);
            click(window, "Command33");
            for (const char* on : { "Command1", "Command26", "txt3" }) {
                live(window)->widgetNamed(on)->setFocus(Qt::TabFocusReason);
                settle();
                press(window, Qt::Key_Escape);
                EXPECT_EQ(panelOf(window), iron) << "Esc on " << window << "." << on;
                EXPECT_EQ(focusIn(window), on) << window;
            }
            EXPECT_THAT(rt().loadedWindows(), ElementsAre(window)) << "Esc closed " << window;
        }
    }

    TEST_F(QtProgramWindows, SpaceOnTheFocusedElementSelectsIt)
    {
        press("Form1", Qt::Key_Space);
        EXPECT_EQ(textOf("Form1", "txt1"), "Hydrogen");
    }

    struct FocusWalk {
        const char* window;
        const char* first; // where the focus starts, or where the walk starts
        bool fromStart;
        std::vector<std::string> tabs; // the controls Tab visits next
    };

    void PrintTo(const FocusWalk& w, std::ostream* os) { *os << w.window << " from " << w.first; }

    class QtProgramFocus : public QtProgramWindows, public testing::WithParamInterface<FocusWalk> { };

    TEST_P(QtProgramFocus, TabVisitsButtonsAndTextBoxesInTabIndexOrder)
    {
        const FocusWalk& walk = GetParam();
        reach(walk.window);
        if (walk.fromStart)
            EXPECT_EQ(focusIn(walk.window), walk.first) << "the focus does not start on tab index 0";
        else
            live(walk.window)->widgetNamed(walk.first)->setFocus();
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < walk.tabs.size(); ++i) {
            press(walk.window, Qt::Key_Tab);
            visited.push_back(focusIn(walk.window));
        }
        EXPECT_THAT(visited, ElementsAreArray(walk.tabs));
    }

    INSTANTIATE_TEST_SUITE_P(Walks, QtProgramFocus,
        testing::Values(
            // H, then Li, Na, K, Cs, Fr, Be down the first columns.
            FocusWalk {
                "Form1", "Command1", true, { "Command2", "Command3", "Command4", "Command6", "Command7", "Command8" } },
            // The info panel between Sc's column and Rb.
            FocusWalk { "Form1", "Command25", false, { "txt1", "txt2", "txt3", "txt4", "txt5", "Command5" } },
            // The last controls wrap to H.
            FocusWalk { "Form1", "Command113", false, { "Command114", "Command115", "Command1" } },
            // The Nonmetals swatch first on the Thai window.
            FocusWalk { "Form2", "Command113", true, { "Command108", "Command107", "Command112" } },
            FocusWalk { "Form2", "Command5", false, { "txt5", "txt4", "txt3", "txt2", "txt1", "Command25" } }),
        [](const testing::TestParamInfo<FocusWalk>& info) {
            return std::string(info.param.window) + "_" + info.param.first;
        });

    TEST_F(QtProgramWindows, ThaiLeavesOnlyAFreshForm2AndEnglishAFreshForm1)
    {
        click("Form1", "Command33");
        click("Form1", "Command114");
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Form2"));
        EXPECT_EQ(panelOf("Form2"), empty) << "the selection was carried over";
        EXPECT_EQ(focusIn("Form2"), "Command113");

        click("Form2", "Command33");
        click("Form2", "Command115");
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Form1"));
        EXPECT_EQ(panelOf("Form1"), empty) << "Form1 was not built afresh";
        EXPECT_EQ(focusIn("Form1"), "Command1");
        EXPECT_FALSE(rt().ended());
    }

    class QtProgramOwnLanguage : public QtProgramWindows, public testing::WithParamInterface<Selection> { };

    TEST_P(QtProgramOwnLanguage, ButtonOfTheShownLanguageChangesNothing)
    {
        const char* window = GetParam().window;
        reach(window);
        click(window, "Command33");
        const QPointer<runtime::FormWindow> before = live(window);
        const auto loaded = rt().loadedWindows();
        click(window, GetParam().button);
        EXPECT_EQ(live(window), before.data());
        EXPECT_EQ(rt().loadedWindows(), loaded);
        EXPECT_EQ(panelOf(window), iron);
    }

    INSTANTIATE_TEST_SUITE_P(LanguageButtons, QtProgramOwnLanguage,
        testing::Values(Selection { "Form1", "Command115", {} }, Selection { "Form2", "Command114", {} }),
        [](const testing::TestParamInfo<Selection>& info) { return std::string(info.param.window); });

    TEST_F(QtProgramWindows, AboutItemChosenTwiceOpensOneAboutWindow)
    {
        choose("Form1", "mAbout");
        const QPointer<runtime::FormWindow> about = live("About");
        ASSERT_NE(about, nullptr);
        choose("Form1", "mAbout");
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Form1", "About"));
        EXPECT_EQ(live("About"), about.data());
        EXPECT_EQ(focusIn("About"), "Command1") << "OK is the only control that takes the focus";
    }

    TEST_F(QtProgramWindows, SpaceOnOkClosesTheAboutWindow)
    {
        choose("Form1", "mAbout");
        press("About", Qt::Key_Space);
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Form1"));
    }

    // The window that has the keyboard: the key goes to its focused control,
    // as a key the user types does.
    std::string activeWindow()
    {
        const QWidget* active = QApplication::activeWindow();
        return active ? text(active->objectName()) : std::string("(none)");
    }

    class QtProgramAboutKeyboard : public QtProgramWindows, public testing::WithParamInterface<const char*> { };

    TEST_P(QtProgramAboutKeyboard, ChosenAboutWindowTakesTheKeyboardAndSpaceClosesIt)
    {
        const std::string about = GetParam();
        reach(about);
        const std::string main = about == "About" ? "Form1" : "Form2";
        EXPECT_EQ(activeWindow(), about);
        EXPECT_EQ(focusIn(about), "Command1");
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
        settle();
        EXPECT_THAT(rt().loadedWindows(), ElementsAre(main)) << "Space did not close " << about;
        EXPECT_EQ(panelOf(main), empty) << "Space clicked the main window's element";
    }

    // Esc closes an About window as its title bar does, which is what its OK
    // button does, and goes no further.
    TEST_P(QtProgramAboutKeyboard, EscClosesTheAboutWindowAsItsOkButtonDoes)
    {
        const std::string about = GetParam();
        reach(about);
        const std::string main = about == "About" ? "Form1" : "Form2";
        ASSERT_EQ(activeWindow(), about);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
        settle();
        EXPECT_THAT(rt().loadedWindows(), ElementsAre(main)) << "Esc did not close " << about;
        EXPECT_EQ(panelOf(main), empty) << "Esc went on to the main window";
        EXPECT_FALSE(rt().ended());
    }

    TEST_P(QtProgramAboutKeyboard, MinimisedAboutWindowIsShownAgainWhenChosen)
    {
        const std::string about = GetParam();
        reach(about);
        const std::string main = about == "About" ? "Form1" : "Form2";
        live(about)->showMinimized();
        live(main)->activateWindow();
        settle();
        ASSERT_TRUE(live(about)->isMinimized());
        ASSERT_EQ(activeWindow(), main);
        choose(main, "mAbout");
        EXPECT_FALSE(live(about)->isMinimized());
        EXPECT_TRUE(live(about)->isVisible());
        EXPECT_EQ(activeWindow(), about);
        EXPECT_EQ(focusIn(about), "Command1");
    }

    INSTANTIATE_TEST_SUITE_P(BothAboutWindows, QtProgramAboutKeyboard, testing::Values("About", "Form3"),
        [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

    struct Presence {
        const char* window;
        QAccessible::Role role;
        const char* firstWords; // how its description starts, or "" for none
    };

    void PrintTo(const Presence& p, std::ostream* os) { *os << p.window; }

    class QtProgramPresence : public QtProgramWindows, public testing::WithParamInterface<Presence> { };

    // The About windows are dialogs to a screen reader, whatever their
    // border: their description is their labels' text, and each label is a
    // label for its dialog, so that a reader reads the description instead of
    // picking out the longer labels. The main windows are frames with loose
    // labels but for the legend's: each is the label of the swatch beside
    // it, which has no words of its own, so that a reader going through the
    // window hears them once.
    TEST_P(QtProgramPresence, WindowMeetsScreenReadersAsItsDescriptionSays)
    {
        const Presence& p = GetParam();
        reach(p.window);
        runtime::FormWindow* w = live(p.window);
        ASSERT_NE(w, nullptr);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), p.role);
        const std::string description = text(window->text(QAccessible::Description));
        EXPECT_TRUE(description.starts_with(p.firstWords)) << description;
        const bool dialog = p.role == QAccessible::Dialog;
        EXPECT_EQ(description, dialog ? windows::dialogText(w->description()) : "");
        int labels = 0;
        // PaintedControl has no meta-object of its own for findChildren.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            auto* painted = dynamic_cast<runtime::PaintedControl*>(child);
            if (!painted || painted->description().kind != windows::Kind::Label)
                continue;
            ++labels;
            QAccessibleInterface* label = QAccessible::queryAccessibleInterface(painted);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->role(), QAccessible::StaticText);
            std::vector<QAccessibleInterface*> labelled;
            for (const auto& [target, relation] : label->relations(QAccessible::AllRelations)) {
                EXPECT_EQ(relation, QAccessible::Labelled) << text(painted->objectName());
                labelled.push_back(target);
            }
            std::vector<QAccessibleInterface*> expected;
            if (dialog)
                expected = { window };
            for (const windows::LegendSwatch& s : windows::legendSwatches) {
                if (windows::swatchLabel(w->description(), s.name) != painted->description().name)
                    continue;
                QAccessibleInterface* swatch = QAccessible::queryAccessibleInterface(w->widgetNamed(s.name));
                ASSERT_NE(swatch, nullptr);
                expected = { swatch };
                EXPECT_EQ(text(swatch->text(QAccessible::Name)), "") << s.name;
                EXPECT_EQ(text(swatch->text(QAccessible::Description)), "") << s.name;
                const auto labels = swatch->relations(QAccessible::AllRelations);
                ASSERT_EQ(labels.size(), 1) << s.name;
                EXPECT_EQ(labels.front().first, label) << s.name;
                EXPECT_EQ(labels.front().second, QAccessible::Label) << s.name;
            }
            EXPECT_EQ(labelled, expected) << text(painted->objectName());
        }
        EXPECT_GE(labels, 5);
    }

    INSTANTIATE_TEST_SUITE_P(AllWindows, QtProgramPresence,
        testing::Values(Presence { "Form1", QAccessible::Window, "" },
            Presence { "About", QAccessible::Dialog, "ZUMO VELLACOR. By. Pell Studio-Marrowind. Version 1.01. " },
            Presence { "Form2", QAccessible::Window, "" },
            Presence { "Form3", QAccessible::Dialog, "ZUMO VELLACOR. By. Pell Studio-Marrowind. Version 1.01. " }),
        [](const testing::TestParamInfo<Presence>& info) { return std::string(info.param.window); });

    struct Frame {
        const char* window;
        QSize client;
        const char* title; // what the title shows
        bool hasMenu;
        bool resizable;
    };

    void PrintTo(const Frame& f, std::ostream* os) { *os << f.window; }

    class QtProgramFrames : public QtProgramWindows, public testing::WithParamInterface<Frame> { };

    // Everything but the zero-width characters a title may need to stay empty.
    std::string visibleTitle(const QString& title)
    {
        QString shown;
        for (QChar c : title)
            if (c.category() != QChar::Other_Format)
                shown.append(c);
        return text(shown);
    }

    TEST_P(QtProgramFrames, ClientAreaTitleAndBorderAreTheDescriptions)
    {
        const Frame& frame = GetParam();
        reach(frame.window);
        runtime::FormWindow* w = live(frame.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->surface()->size(), frame.client);
        const int menuHeight = w->menuBar() ? w->menuBar()->height() : 0;
        EXPECT_EQ(w->menuBar() != nullptr, frame.hasMenu);
        EXPECT_EQ(w->size(), frame.client + QSize(0, menuHeight));
        EXPECT_EQ(w->surface()->y(), menuHeight);
        EXPECT_EQ(visibleTitle(w->windowTitle()), frame.title);
        EXPECT_EQ(w->minimumSize() != w->maximumSize(), frame.resizable);
    }

    TEST_P(QtProgramFrames, WindowIsCentredOnTheScreen)
    {
        reach(GetParam().window);
        const runtime::FormWindow* w = live(GetParam().window);
        ASSERT_NE(w, nullptr);
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        const QRect area = screen->availableGeometry();
        const QRect frame = w->frameGeometry();
        // Where the two sizes differ by an odd number of pixels the window
        // lies half a pixel left of or above the exact centre.
        const QPoint centred
            = area.topLeft() + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
        const auto at = [](QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
        EXPECT_EQ(at(frame.topLeft()), at(centred)) << "the window's frame " << frame.width() << "x" << frame.height()
                                                    << " on a screen of " << area.width() << "x" << area.height();
    }

    TEST_P(QtProgramFrames, WindowCarriesTheProgramsIcon)
    {
        reach(GetParam().window);
        runtime::FormWindow* w = live(GetParam().window);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->windowHandle(), nullptr);
        // What the platform puts on the window (_NET_WM_ICON on X11).
        const QIcon icon = w->windowHandle()->icon();
        for (const int size : { 16, 32, 48 }) {
            const QString file = QStringLiteral(ZV_ICON_DIR "/%1x%1/zumo-vellacor.png").arg(size);
            const QImage packaged = QImage(file).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(packaged.isNull()) << text(file);
            const QImage carried = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_TRUE(carried == packaged) << "the " << size << " px icon is not the packaged one";
        }
    }

    // A label clips its caption to its rectangle, so a face that draws
    // lower or wider than the stored box loses ink: each caption is drawn here
    // as the label draws it but without the clip, and all its visible ink
    // must lie inside the label, in a size near the described one.
    TEST_P(QtProgramFrames, EveryLabelsTextLiesInsideItsLabel)
    {
        reach(GetParam().window);
        const runtime::FormWindow* w = live(GetParam().window);
        ASSERT_NE(w, nullptr);
        constexpr int margin = 40;
        const QImage surface = snapshot(*w->surface());
        int labels = 0;
        for (const windows::Control& c : w->description().controls) {
            if (c.kind != windows::Kind::Label || c.caption.empty())
                continue;
            ++labels;
            const runtime::CaptionLayout layout = runtime::captionLayoutOf(c);
            const int described = runtime::toQFont(c.font).pixelSize();
            EXPECT_GE(layout.font.pixelSize(), described - 2) << c.name << " is made much smaller to fit";
            EXPECT_EQ(layout.font.family(), runtime::toQFont(c.font).family()) << c.name;
            const QSize box(c.width / 15, c.height / 15);
            QImage drawn(box + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
            drawn.fill(Qt::transparent);
            {
                QPainter p(&drawn);
                p.setFont(layout.font);
                p.setPen(Qt::black);
                p.drawText(QRect(QPoint(margin, margin - layout.lift), box),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
                    QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size())));
            }
            QRect ink;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (qAlpha(drawn.pixel(x, y)) > 0x40)
                        ink |= QRect(x, y, 1, 1);
            ink.translate(-margin, -margin);
            // The window shows all of that ink: where the caption is drawn
            // dark, the label shows no back colour, except under a button or
            // text box that covers it.
            const QPoint at(c.left / 15, c.top / 15);
            const QColor back = runtime::toQColor(windows::backColourOf(c), w->surface()->palette());
            int lost = 0;
            for (int y = std::max(0, ink.top()); y <= std::min(ink.bottom(), box.height() - 1); ++y)
                for (int x = std::max(0, ink.left()); x <= std::min(ink.right(), box.width() - 1); ++x)
                    if (qAlpha(drawn.pixel(x + margin, y + margin)) == 255 && !w->surface()->childAt(at + QPoint(x, y))
                        && pixel(surface, at + QPoint(x, y)) == back)
                        ++lost;
            EXPECT_EQ(lost, 0) << c.name << " \"" << c.caption << "\" shows less ink than it draws";
            EXPECT_TRUE(QRect(QPoint(0, 0), box).contains(ink))
                << c.name << " \"" << c.caption << "\" in " << text(QFontInfo(layout.font).family()) << " "
                << layout.font.pixelSize() << " px lifted " << layout.lift << " draws ink over " << ink.left() << ".."
                << ink.right() << " x " << ink.top() << ".." << ink.bottom() << " in a label of " << box.width()
                << " x " << box.height();
        }
        EXPECT_GT(labels, 0);
    }

    INSTANTIATE_TEST_SUITE_P(AllFour, QtProgramFrames,
        testing::Values(Frame { "Form1", { 792, 573 }, "", true, true },
            Frame { "About", { 474, 225 }, "About", false, false }, Frame { "Form2", { 792, 564 }, "", true, true },
            Frame { "Form3", { 399, 210 }, "\u0E1C\u0E39\u0E49\u0E08\u0E31\u0E14\u0E17\u0E33", false, true }),
        [](const testing::TestParamInfo<Frame>& info) { return std::string(info.param.window); });

    TEST_F(QtProgramWindows, AboutGlobeShowsThePinkWindowInItsTransparentCorners)
    {
        choose("Form1", "mAbout");
        const QImage image = snapshot(*live("About")->surface());
        const QPoint globe(16, 24); // Image1 at 240, 360 twips, 100 x 100 pixels
        for (const QPoint corner : { globe, globe + QPoint(99, 0), globe + QPoint(0, 99), globe + QPoint(99, 99) })
            EXPECT_EQ(hex(pixel(image, corner)), "#FFC0FF") << corner.x() << "," << corner.y();
        const QColor centre = pixel(image, globe + QPoint(50, 50));
        EXPECT_EQ(centre.red(), 0) << "the disc is pure blue and green: " << hex(centre);
        EXPECT_GT(centre.blue() + centre.green(), 0x30) << hex(centre);
    }

    TEST_F(QtProgramWindows, Form2LegendLabelsHideTheOutlineWhereTheyCoverIt)
    {
        reach("Form2");
        const QImage image = snapshot(*live("Form2")->surface());
        // Shape1's right edge and the labels' right ends are both at column
        // 152 (2295 twips); Label7 covers rows 440 to 464 of it.
        const QColor yellow(0xFF, 0xFF, 0x00);
        int covered = 0;
        int uncovered = 0;
        for (int y = 440; y <= 464; ++y)
            covered += pixel(image, { 152, y }) == yellow;
        for (int y = 425; y < 440; ++y)
            uncovered += pixel(image, { 152, y }) == yellow;
        EXPECT_EQ(covered, 0) << "the outline is drawn over Label7";
        EXPECT_GT(uncovered, 0) << "the outline is missing above Label7";
    }

} // namespace
} // namespace zvtest
