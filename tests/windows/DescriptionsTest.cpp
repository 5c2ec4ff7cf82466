/*
 * Pins the generated window descriptions to fixed layout values. A parameterised suite runs the
 * same checks on both main windows: element-button geometry and look from the catalogue, a
 * 130-entry tab sequence, the split of the control list into a child layer and a surface, menu ids
 * and overlap rules. Plain tests then check single positions, the legend, Thai captions compared
 * code point by code point, window-level properties for every window in the program's table, the
 * About windows' control order and read-out text, and the caption and twip helpers. The helpers
 * named and codePoints turn a missing control or an encoding difference into a test failure with a
 * readable value.
 */
#include "app/Project.h"
#include "catalogue/Catalogue.h"
#include "windows/Grid.h"
#include "windows/WindowClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace windows;

namespace {

// These are functions rather than references so that MainWindowCase can hold them as function
// pointers.
const WindowDescription& form1() { return Form1.description; }
const WindowDescription& form2() { return Form2.description; }

// Throwing instead of returning null makes a missing control fail the test with its own name and
// window, rather than through a null dereference.
const Control& named(const WindowDescription& w, std::string_view name)
{
    const Control* c = findControl(w, name);
    if (!c)
        throw std::runtime_error("no control " + std::string(name) + " on " + std::string(w.name));
    return *c;
}

// The lead byte sets the length: below 0x80 one byte, from 0xF0 four, from 0xE0 three, otherwise
// two. The lead keeps its low 7-n bits (0xFF >> (n+1)), and each continuation byte adds its low 6
// bits. For example, E0 B8 8A gives ((0x0 << 6 | 0x38) << 6) | 0x0A = 0x0E0A. The input is
// expected to be well-formed UTF-8.
std::u32string codePoints(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = n == 1 ? lead : lead & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

std::string button(int n) { return "Command" + std::to_string(n); }

// The Tab sequences as the window designer's tables give them, row by row.
std::vector<std::string> form1Sequence()
{
    std::vector<std::string> s;
    auto run = [&](int from, int to) {
        for (int n = from; n <= to; ++n)
            s.push_back(button(n));
    };
    // The counts add up to 130: 4 + 20 + 10 + 1 + 52 + 1 + 1 + 28 + 4 + 9. Zero-based positions
    // are tab indexes, so Label6 lands at 87 and Command78 at 88, as the own-controls table
    // expects.
    run(1, 4);
    run(6, 25);
    for (const char* name :
        { "txt1", "Label1", "txt2", "Label2", "txt3", "Label3", "txt4", "Label4", "txt5", "Label5" })
        s.push_back(name);
    s.push_back("Command5");
    run(26, 77);
    s.push_back("Label6");
    s.push_back("Command78");
    run(79, 106);
    run(109, 112);
    for (const char* name : { "Command107", "Command108", "Command113", "Label7", "Label8", "Label9", "Command114",
             "Command115", "Label10" })
        s.push_back(name);
    return s;
}

std::vector<std::string> form2Sequence()
{
    std::vector<std::string> s;
    auto down = [&](int from, int to) {
        for (int n = from; n >= to; --n)
            s.push_back(button(n));
    };
    // Form2 mostly runs the numbers downward: 3 + 4 + 28 + 1 + 52 + 1 + 5 + 20 + 4 + 12 = 130.
    // This puts Command78 at 35 and txt1 at 93.
    for (const char* name : { "Command113", "Command108", "Command107" })
        s.push_back(name);
    down(112, 109);
    down(106, 79);
    s.push_back("Command78");
    down(77, 26);
    s.push_back("Command5");
    for (const char* name : { "txt5", "txt4", "txt3", "txt2", "txt1" })
        s.push_back(name);
    down(25, 6);
    down(4, 1);
    for (const char* name : { "Label9", "Label8", "Label7", "Label6", "Label5", "Label4", "Label3", "Label2", "Label1",
             "Command114", "Command115", "Label10" })
        s.push_back(name);
    return s;
}

struct MainWindowCase {
    const WindowDescription& (*window)();
    GridOrigin origin;
    std::vector<std::string> (*sequence)();
    // The names of the last twelve controls in list order, matched against control ids 121 to 132.
    std::vector<std::string> surfaceOrder;
};

// This gives gtest a readable name for each case instead of a byte dump.
void PrintTo(const MainWindowCase& c, std::ostream* os) { *os << c.window().name; }

class MainWindow : public ::testing::TestWithParam<MainWindowCase> { };

TEST_P(MainWindow, ElementButtonsLieOnTheGridWithTheSharedLook)
{
    const auto& [window, origin, sequence, surface] = GetParam();
    for (const catalogue::Element& e : catalogue::all()) {
        SCOPED_TRACE(std::string(e.control));
        const Control& c = named(window(), e.control);
        // Rows 1 to 7 are 600 twips apart. Rows 8 and 9 sit 4440 and 5040 below the origin, 840
        // and 840 below row 7 rather than 600. For example, Form1's origin (840, 2040) puts row 8,
        // column 4 at (2640, 6480), which is the Command79 spot.
        const int top = e.row <= 7 ? origin.y + 600 * (e.row - 1) : origin.y + (e.row == 8 ? 4440 : 5040);
        EXPECT_EQ(c.left, origin.x + 600 * (e.column - 1));
        EXPECT_EQ(c.top, top);
        EXPECT_EQ(c.width, 495);
        EXPECT_EQ(c.height, 495);
        EXPECT_EQ(c.kind, Kind::CommandButton);
        EXPECT_EQ(c.caption, e.symbol);
        EXPECT_EQ(c.style, ButtonStyle::Graphical);
        EXPECT_EQ(c.font, (Font { "MS SystemEx", 90000, 700, false, false, false, 222 }));
        // Only Command26 among the element buttons is the Cancel button.
        EXPECT_EQ(c.cancel, e.control == "Command26");
        EXPECT_TRUE(c.inertButtonOption);
        EXPECT_EQ(backColourOf(c), classColour(e.colourClass));
    }
    EXPECT_EQ(classColour(catalogue::ColourClass::Metal), rgb("#C0C0FF"));
    EXPECT_EQ(classColour(catalogue::ColourClass::Metalloid), rgb("#FFE0C0"));
    EXPECT_EQ(classColour(catalogue::ColourClass::Nonmetal), rgb("#FF8080"));
    EXPECT_EQ(classColour(catalogue::ColourClass::FirstPeriod), rgb("#FFC0FF"));
}

TEST_P(MainWindow, TabIndexesFollowTheTabSequenceWithoutGapsOrRepeats)
{
    const auto& [window, origin, sequence, surface] = GetParam();
    const std::vector<std::string> expected = sequence();
    ASSERT_EQ(expected.size(), 130u);
    std::map<int, std::string> byTab;
    for (const Control& c : window().controls) {
        // Only buttons, text boxes and labels carry a tab index; the shapes must have none.
        const bool hasTab = c.kind == Kind::CommandButton || c.kind == Kind::TextBox || c.kind == Kind::Label;
        ASSERT_EQ(c.tabIndex.has_value(), hasTab) << c.name;
        if (hasTab) {
            // emplace returns false on a tab index already taken, which catches repeats.
            EXPECT_TRUE(byTab.emplace(*c.tabIndex, std::string(c.name)).second)
                << "tab index " << *c.tabIndex << " twice";
        }
    }
    ASSERT_EQ(byTab.size(), 130u);
    // operator[] inserts "" for a missing index, so a gap shows up as a mismatch against the
    // expected name.
    for (int tab = 0; tab < 130; ++tab)
        EXPECT_EQ(byTab[tab], expected[static_cast<std::size_t>(tab)]) << "tab index " << tab;
}

TEST_P(MainWindow, ControlListHasTheChildLayerInDescendingTabIndexThenTheSurface)
{
    const auto& [window, origin, sequence, surface] = GetParam();
    const auto& controls = window().controls;
    // There are 120 child controls (115 buttons and 5 text boxes) in strictly descending tab
    // index, followed by 12 surface controls (10 labels and 2 shapes) in the order the case gives.
    ASSERT_EQ(controls.size(), 132u);
    for (std::size_t i = 0; i < 120; ++i) {
        EXPECT_TRUE(controls[i].kind == Kind::CommandButton || controls[i].kind == Kind::TextBox) << controls[i].name;
        if (i > 0) {
            EXPECT_GT(*controls[i - 1].tabIndex, *controls[i].tabIndex) << controls[i].name;
        }
    }
    // A control id is the list position plus one.
    for (std::size_t i = 120; i < 132; ++i)
        EXPECT_EQ(controls[i].name, surface[i - 120]) << "control id " << i + 1;
    // Menu ids continue after the last control id, 132; mExit sits one level below the item before
    // it.
    const auto menu = menuItems(window());
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].item->name, "mFile");
    EXPECT_EQ(menu[0].id, 133);
    EXPECT_EQ(menu[1].item->name, "mExit");
    EXPECT_EQ(menu[1].id, 134);
    EXPECT_EQ(menu[1].depth, 1);
    EXPECT_EQ(menu[2].item->name, "mAbout");
    EXPECT_EQ(menu[2].id, 135);
}

TEST_P(MainWindow, ElementButtonsOverlapNoOtherControlAndChildWindowsNoEachOther)
{
    const auto& [window, origin, sequence, surface] = GetParam();
    auto overlap = [](const Control& a, const Control& b) {
        // The rectangles are half-open, so boxes that only touch do not overlap. A box at left 0
        // with width 495 and one at left 495 pass.
        return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
            && b.top < a.top + a.height;
    };
    const auto& controls = window().controls;
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Control& a = controls[i];
            const Control& b = controls[j];
            const bool elementInvolved = catalogue::find(a.name) || catalogue::find(b.name);
            const bool bothChildWindows = isChildWidget(a) && isChildWidget(b);
            // A pair is checked only when an element button is in it or both are child widgets, so
            // labels and shapes may overlap each other and child controls.
            if (elementInvolved || bothChildWindows) {
                EXPECT_FALSE(overlap(a, b)) << a.name << " overlaps " << b.name;
            }
        }
    // Every control must end within the client width.
    for (const Control& c : controls)
        EXPECT_LE(c.left + c.width, window().clientWidth) << c.name;
}

// Each instance is named after its window, as "Windows/MainWindow.Test/Form1".
INSTANTIATE_TEST_SUITE_P(Windows, MainWindow,
    ::testing::Values(MainWindowCase { &form1, { 840, 2040 }, &form1Sequence,
                          { "Label10", "Shape2", "Shape1", "Label9", "Label8", "Label7", "Label6", "Label5", "Label4",
                              "Label3", "Label2", "Label1" } },
        MainWindowCase { &form2, { 720, 1920 }, &form2Sequence,
            { "Label10", "Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9",
                "Shape1", "Shape2" } }),
    [](const auto& info) { return std::string(info.param.window().name); });

TEST(MainWindows, SpotPositionsOfTheGrid)
{
    struct Spot {
        const WindowDescription& window;
        const char* name;
        int left, top;
    };
    // Each spot follows from the grid formula: Form1 Command106 is at (840 + 600*16, 2040 + 5040),
    // that is row 9, column 17. Form2 Command112 is at (720 + 600*17, 1920), that is row 1, column
    // 18.
    const Spot spots[] = {
        { form1(), "Command79", 2640, 6480 }, // Ce, right of the legend outline
        { form1(), "Command1", 840, 2040 }, { form1(), "Command106", 10440, 7080 },
        { form2(), "Command1", 720, 1920 }, // H
        { form2(), "Command112", 10920, 1920 }, // He
        { form2(), "Command106", 10320, 6960 }, // Lr
        { form1(), "Command18", 2640, 3840 }, // Ti, Titanium
        { form1(), "Command52", 8040, 5040 }, // Tl, Thallium
    };
    for (const Spot& s : spots) {
        const Control& c = named(s.window, s.name);
        EXPECT_EQ(c.left, s.left) << s.window.name << '.' << s.name;
        EXPECT_EQ(c.top, s.top) << s.window.name << '.' << s.name;
    }
    const Control& outline = named(form1(), "Shape1");
    // Shape1's right edge, 240 + 2175 = 2415, stays left of the Ce button at 2640.
    EXPECT_EQ(outline.left + outline.width, 2415);
}

TEST(MainWindows, LegendsOfBothWindows)
{
    struct Row {
        const char* name;
        int left1, top1, left2, top2, width, height;
    };
    // Each legend control has one size in both windows, with its own position in each.
    const Row rows[] = {
        { "Command107", 360, 6720, 240, 6600, 375, 375 },
        { "Command108", 360, 7200, 240, 7080, 375, 375 },
        { "Command113", 360, 7680, 240, 7560, 375, 375 },
        { "Label7", 840, 6840, 840, 6600, 1455, 375 },
        { "Label8", 840, 7320, 840, 7080, 1455, 375 },
        { "Label9", 840, 7800, 840, 7560, 1455, 375 },
        { "Shape1", 240, 6480, 120, 6360, 2175, 1935 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Control& a = named(form1(), r.name);
        const Control& b = named(form2(), r.name);
        EXPECT_EQ((Box { a.left, a.top, a.width, a.height }), (Box { r.left1, r.top1, r.width, r.height }));
        EXPECT_EQ((Box { b.left, b.top, b.width, b.height }), (Box { r.left2, r.top2, r.width, r.height }));
        EXPECT_EQ(a.backColour, b.backColour);
        // Only the swatch buttons and the shape, whose names start with C or S, have empty
        // captions; every legend label has text.
        EXPECT_EQ(a.caption.empty(), r.name[0] == 'C' || r.name[0] == 'S');
    }
    for (const char* swatch : { "Command107", "Command108", "Command113" }) {
        EXPECT_FALSE(named(form1(), swatch).font.has_value());
        EXPECT_EQ(named(form1(), swatch).style, ButtonStyle::Graphical);
    }
    EXPECT_FALSE(named(form1(), "Command107").inertButtonOption);
    EXPECT_FALSE(named(form2(), "Command107").inertButtonOption);
    EXPECT_EQ(named(form1(), "Command108").backColour, rgb("#FFE0C0"));
    EXPECT_EQ(named(form1(), "Label8").caption, "Metalloids");
    EXPECT_EQ(named(form1(), "Label7").font, (Font { "MS SystemEx", 120000, 700, true, false, false, 222 }));
    EXPECT_EQ(named(form2(), "Label9").font, (Font { "CordiaUPC", 180000, 700, false, false, false, 222 }));
    EXPECT_EQ(named(form2(), "Label9").foreColour, rgb("#C00000"));
    const Control& shape = named(form2(), "Shape1");
    // In Form2 the label's right edge meets the outline's: 840 + 1455 = 120 + 2175 = 2295.
    EXPECT_EQ(named(form2(), "Label7").left + named(form2(), "Label7").width, shape.left + shape.width);
    EXPECT_EQ(borderColourOf(shape), rgb("#FFFF00"));
    EXPECT_EQ(shape.fillColour, rgb("#00FF00"));
    EXPECT_EQ(shape.shapeStyle, 2);
    EXPECT_EQ(named(form1(), "Shape2").shapeStyle, 4);
}

TEST(MainWindows, ThaiTextsByCodePoint)
{
    struct Row {
        const WindowDescription& window;
        const char* name;
        std::u32string codes;
    };
    const Row rows[] = {
        { form2(), "Label1", U"\x0E0A\x0E37\x0E48\x0E2D" },
        { form2(), "Label2", U"\x0E40\x0E25\x0E02" },
        { form2(), "Label3", U"\x0E19\x0E33\x0E2B\x0E19\x0E31\x0E01" },
        { form2(), "Label4", U"\x0E08\x0E38\x0E14\x0E2B\x0E25\x0E2D\x0E21\x0E40\x0E2B\x0E25\x0E27" },
        { form2(), "Label5", U"\x0E08\x0E38\x0E14\x0E40\x0E14\x0E37\x0E2D\x0E14" },
        { form2(), "Label7", U"\x0E42\x0E25\x0E2B\x0E30" },
        { form2(), "Label8", U"\x0E01\x0E36\x0E48\x0E07\x0E42\x0E25\x0E2B\x0E30" },
        { form2(), "Label9", U"\x0E2D\x0E42\x0E25\x0E2B\x0E30" },
    };
    // Captions are held as UTF-8 and compared here as decoded code points. The & inside the Thai
    // menu captions is kept as an access-key mark.
    for (const Row& r : rows)
        EXPECT_EQ(codePoints(named(r.window, r.name).caption), r.codes) << r.name;
    EXPECT_EQ(codePoints(findMenuItem(form2(), "mFile")->caption), U"\x0E44&\x0E1F\x0E25\x0E4C");
    EXPECT_EQ(codePoints(findMenuItem(form2(), "mExit")->caption), U"&\x0E2D\x0E2D\x0E01");
    EXPECT_EQ(
        codePoints(findMenuItem(form2(), "mAbout")->caption), U"\x0E1C\x0E39\x0E49\x0E08\x0E31\x0E14\x0E17\x0E33");
    // Form3's caption is the same text as Form2's mAbout menu item.
    EXPECT_EQ(codePoints(Form3.description.caption), U"\x0E1C\x0E39\x0E49\x0E08\x0E31\x0E14\x0E17\x0E33");
}

TEST(MainWindows, OwnControlsOfBothWindows)
{
    struct Row {
        const WindowDescription& window;
        const char* name;
        int id;
        int left, top, width, height, tab;
        std::string_view caption;
    };
    // The id column is the control id, so the same control can have a different id in each window,
    // as txt1 does with 96 and 27.
    const Row rows[] = {
        { form1(), "Command115", 1, 120, 1080, 1095, 375, 128, "English" },
        { form1(), "Command114", 2, 120, 600, 1095, 375, 127, "Thai" },
        { form1(), "Command78", 38, 9120, 7920, 1815, 375, 88, "Exit" },
        { form1(), "txt5", 92, 5160, 1800, 1335, 375, 32, "" },
        { form1(), "txt1", 96, 2520, 1320, 1455, 375, 24, "" },
        { form1(), "Label10", 121, 240, 120, 1095, 375, 129, "Version" },
        { form1(), "Label6", 127, 2640, 120, 6855, 735, 87, "Periodic Teble Of The  Elements " },
        { form1(), "Label5", 128, 4320, 1800, 975, 255, 33, "Boils" },
        { form1(), "Label1", 132, 1800, 1320, 855, 255, 25, "Name :" },
        { form2(), "txt1", 27, 2520, 1200, 1455, 375, 93, "" },
        { form2(), "txt5", 31, 6960, 1680, 1335, 375, 89, "" },
        { form2(), "Command78", 85, 9000, 7800, 1815, 375, 35, "Exit" },
        { form2(), "Label4", 125, 1920, 1680, 1575, 375, 123, "" },
        { form2(), "Label6", 127, 2520, 120, 6855, 735, 121, "Periodic Teble Of The  Elements " },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.window.name) + "." + r.name);
        const Control& c = named(r.window, r.name);
        EXPECT_EQ(controlId(r.window, c), r.id);
        EXPECT_EQ((Box { c.left, c.top, c.width, c.height }), (Box { r.left, r.top, r.width, r.height }));
        EXPECT_EQ(c.tabIndex, r.tab);
        if (!r.caption.empty()) {
            EXPECT_EQ(c.caption, r.caption);
        }
    }
    // The 32 bytes include the double space and the trailing space, both kept as they are.
    EXPECT_EQ(named(form1(), "Label6").caption.size(), 32u);
    EXPECT_EQ(named(form1(), "Label6").font, (Font { "Monotype Corsiva", 277500, 700, true, false, false, 0 }));
    EXPECT_EQ(named(form1(), "txt3").font, (Font { "Tahoma", 112500, 700, false, false, false, 222 }));
    EXPECT_EQ(named(form2(), "Label1").font, (Font { "JasmineUPC", 180000, 700, false, false, false, 222 }));
    EXPECT_EQ(named(form1(), "Command114").backColour, systemColour(24));
    EXPECT_EQ(named(form1(), "Command78").backColour, rgb("#FF0000"));
    EXPECT_FALSE(named(form1(), "Command78").inertButtonOption);
    EXPECT_EQ(named(form1(), "txt2").backColour, rgb("#C0FFFF"));
    EXPECT_EQ(named(form1(), "Label3").backColour, rgb("#FF00FF"));
    EXPECT_EQ(named(form1(), "Label4").backColour, rgb("#FF80FF"));
    EXPECT_EQ(named(form1(), "Label10").foreColour, rgb("#FFFF00"));
    EXPECT_EQ(findMenuItem(form1(), "mAbout", 1)->caption, "About");
    EXPECT_EQ(findMenuItem(form1(), "mAbout"), nullptr); // a control-array member needs its index
    EXPECT_NE(findMenuItem(form2(), "mAbout"), nullptr);
    EXPECT_EQ(findMenuItem(form1(), "mExit")->caption, "E&xit");
}

TEST(Windows, WindowProperties)
{
    struct Row {
        const WindowClass& window;
        std::string_view caption;
        Colour back;
        int width, height;
        BorderStyle border;
        bool minMax, taskbar;
        StartUpPosition position;
        bool customCursor, image;
        bool dialog; // to screen readers and Esc; nothing shows it
    };
    // Both main windows have an empty caption, and only the two About windows are dialogs.
    const Row rows[] = {
        { Form1, "", rgb("#00C0C0"), 11880, 8595, BorderStyle::Sizable, true, true, StartUpPosition::CentreOfScreen,
            true, true, false },
        { Form2, "", rgb("#00C0C0"), 11880, 8460, BorderStyle::Sizable, true, true, StartUpPosition::CentreOfOwner,
            true, false, false },
        { About, "About", rgb("#FFC0FF"), 7110, 3375, BorderStyle::FixedDialog, false, false,
            StartUpPosition::CentreOfScreen, false, false, true },
        { Form3, "\u0E1C\u0E39\u0E49\u0E08\u0E31\u0E14\u0E17\u0E33", rgb("#FFC0FF"), 5985, 3150, BorderStyle::Sizable,
            true, true, StartUpPosition::CentreOfScreen, false, false, true },
    };
    for (const Row& r : rows) {
        const WindowDescription& d = r.window.description;
        SCOPED_TRACE(std::string(d.name));
        EXPECT_EQ(d.caption, r.caption);
        EXPECT_EQ(d.backColour, r.back);
        EXPECT_EQ(d.clientWidth, r.width);
        EXPECT_EQ(d.clientHeight, r.height);
        EXPECT_EQ(d.borderStyle, r.border);
        EXPECT_EQ(d.minButton, r.minMax);
        EXPECT_EQ(d.maxButton, r.minMax);
        EXPECT_EQ(d.showInTaskbar, r.taskbar);
        EXPECT_EQ(d.startUpPosition, r.position);
        EXPECT_EQ(d.mousePointer == MousePointer::Custom, r.customCursor);
        EXPECT_EQ(!d.cursor.empty(), r.customCursor);
        EXPECT_EQ(!d.image.empty(), r.image);
        EXPECT_EQ(d.dialog, r.dialog);
        // Every window must leave no name unbound.
        EXPECT_TRUE(unboundNames(r.window).empty());
        for (const Control& c : d.controls) {
            // Multiples of 15 twips are whole pixels at the 15-twips-per-pixel ratio that
            // twipsToPixels is checked against below.
            EXPECT_EQ(c.left % 15, 0) << c.name;
            EXPECT_EQ(c.top % 15, 0) << c.name;
            EXPECT_EQ(c.width % 15, 0) << c.name;
            EXPECT_EQ(c.height % 15, 0) << c.name;
        }
    }
    // A window added to the program needs its row here.
    for (const WindowClass* window : app::windowTable())
        EXPECT_TRUE(std::ranges::any_of(rows, [window](const Row& r) { return &r.window == window; }))
            << window->description.name << " has no row in this table";
    // Both main windows point at the same cursor file.
    EXPECT_EQ(Form1.description.cursor.file, Form2.description.cursor.file);
    // The option the main windows and the Thai About window switch off, and the
    // Thai About window's own second one.
    EXPECT_FALSE(Form1.description.options.inertSharedOption);
    EXPECT_FALSE(Form2.description.options.inertSharedOption);
    EXPECT_FALSE(Form3.description.options.inertSharedOption);
    EXPECT_TRUE(About.description.options.inertSharedOption);
    EXPECT_FALSE(Form3.description.options.inertForm3Option);
    // The two main windows must not share this word.
    EXPECT_NE(Form1.description.options.inertWord1, Form2.description.options.inertWord1);
}

TEST(Windows, AboutWindows)
{
    const WindowDescription& about = About.description;
    const WindowDescription& form3 = Form3.description;
    std::vector<std::string_view> order;
    for (const Control& c : about.controls)
        order.push_back(c.name);
    // The list order is the stacking order, with the first entry on top.
    EXPECT_EQ(order,
        (std::vector<std::string_view> {
            "Command1", "Label6", "Label5", "Label4", "Line1", "Label3", "Label2", "Label1", "Image1" }));
    order.clear();
    for (const Control& c : form3.controls)
        order.push_back(c.name);
    EXPECT_EQ(order,
        (std::vector<std::string_view> {
            "Command1", "Label5", "Image1", "Label1", "Label2", "Label3", "Line1", "Label4" }));

    // Label6 lies over the lower edge of Label4 and is listed first, so it is on top.
    const Control& label6 = named(about, "Label6");
    const Control& label4 = named(about, "Label4");
    EXPECT_LT(label6.top, label4.top + label4.height);
    EXPECT_GT(label6.top, label4.top);
    EXPECT_LT(controlId(about, label6), controlId(about, label4));
    EXPECT_FALSE(label6.backColour.has_value());
    EXPECT_FALSE(label6.font.has_value());
    EXPECT_TRUE(codePoints(label6.caption).starts_with(U"\x0E42\x0E14\x0E22 "));
    EXPECT_TRUE(label4.caption.starts_with("E-mail =>"));
    // "E-mail =>" fills indexes 0 to 8, so index 9 is the first character after the arrow, and it
    // must not be a space.
    EXPECT_NE(label4.caption[9], ' ');
    // Form3's Label4 runs 150 twips past the client area and is clipped there.
    const Control& form3Label4 = named(form3, "Label4");
    // This is the clipped overhang: left + width - clientWidth.
    EXPECT_EQ(form3Label4.left + form3Label4.width - form3.clientWidth, 150);

    EXPECT_EQ(named(about, "Command1").style, ButtonStyle::Standard);
    EXPECT_EQ(named(about, "Command1").caption, "OK");
    EXPECT_EQ(named(about, "Command1").tabIndex, 3);
    EXPECT_EQ(named(form3, "Command1").tabIndex, 0);
    EXPECT_EQ(named(about, "Label1").font, (Font { "Numskill", 180000, 700, false, false, false, 0 }));
    EXPECT_EQ(named(form3, "Label3").font, (Font { "Numskill", 157500, 700, true, false, false, 0 }));
    EXPECT_EQ(named(about, "Label1").backColour, rgb("#FF8000"));
    EXPECT_EQ(named(form3, "Line1").x2, 5160);
    EXPECT_EQ(named(about, "Image1").picture.file, named(form3, "Image1").picture.file);
    // The line has no own colour and falls back to the system window-text colour.
    EXPECT_EQ(foreColourOf(named(about, "Line1")), systemColour(sys::windowText));
}

TEST(Windows, AboutWindowsReadTheirLabelsTopToBottomAsTheirText)
{
    // Neither the control list nor the tab indexes give this order; in
    // About the version line lies above the e-mail line, and in Form3 the
    // two share a height and read left to right.
    EXPECT_EQ(dialogText(About.description),
        "ZUMO VELLACOR. By. Pell Studio-Marrowind. Version 1.01. E-mail =>kawin.t@example.com. "
        "\u0E42\u0E14\u0E22 \u0E01\u0E27\u0E34\u0E19 \u0E17\u0E2D\u0E07\u0E14\u0E35");
    // Form3 has no Label6, so its text stops after the e-mail line.
    EXPECT_EQ(dialogText(Form3.description),
        "ZUMO VELLACOR. By. Pell Studio-Marrowind. Version 1.01. E-mail =>kawin.t@example.com");
}

TEST(Windows, DialogTextTakesEveryLabelOnceByPositionAndNothingElse)
{
    // clang-format off
    static constexpr Control controls[] = {
        {.name = "Below", .kind = Kind::Label, .caption = "Last", .left = 0, .top = 900},
        {.name = "Ok", .kind = Kind::CommandButton, .caption = "OK", .left = 0, .top = 0},
        {.name = "Right", .kind = Kind::Label, .caption = "Second", .left = 600, .top = 300},
        {.name = "Empty", .kind = Kind::Label, .left = 0, .top = 600},
        {.name = "Left", .kind = Kind::Label, .caption = "&First && more", .left = 0, .top = 300},
        {.name = "Box", .kind = Kind::TextBox, .left = 0, .top = 450},
    };
    // clang-format on
    constexpr WindowDescription window { .name = "Probe", .dialog = true, .controls = controls };
    // Labels are taken in order of top, then left: Left and Right at 300, with Left first, then
    // Below at 900. Empty has no caption, and the button and text box are not labels, so none of
    // them appear. The && in Left's caption shows as a single &, and the parts are joined with ".
    // ". A window with no controls gives "".
    EXPECT_EQ(dialogText(window), "First & more. Second. Last");
    EXPECT_EQ(dialogText(WindowDescription { .name = "Bare" }), "");
}

TEST(Captions, ShownTextDropsTheAccessKeyMarks)
{
    struct Row {
        std::string_view caption;
        std::string_view shown;
    };
    // A single & is dropped, a doubled && shows as one &, and a trailing & with nothing after it
    // stays. "&A&B" loses both marks.
    const Row rows[] = {
        { "&File", "File" },
        { "E&xit", "Exit" },
        { "About", "About" },
        { "\u0E44&\u0E1F\u0E25\u0E4C", "\u0E44\u0E1F\u0E25\u0E4C" },
        { "&\u0E2D\u0E2D\u0E01", "\u0E2D\u0E2D\u0E01" },
        { "Fish && Chips", "Fish & Chips" },
        { "A&", "A&" },
        { "&A&B", "AB" },
    };
    for (const Row& r : rows)
        EXPECT_EQ(showCaption(r.caption).text, r.shown) << r.caption;
    // At 15 twips per pixel, Form1's client size of 11880 x 8595 twips is 792 x 573 pixels.
    EXPECT_EQ(twipsToPixels(11880), 792);
    EXPECT_EQ(twipsToPixels(8595), 573);
}

} // namespace
