// Form1: the English main window and the program's start-up window.

#include "assets/Pictures.h"
#include "windows/Grid.h"
#include "windows/Handlers.h"
#include "windows/WindowClass.h"

namespace windows {
namespace {

    // clang-format off
    // Everything but the grid and the legend.
    constexpr Control own[] = {
        {.name = "Command115", .kind = Kind::CommandButton, .caption = "English", .left = 120, .top = 1080, .width = 1095, .height = 375, .backColour = infoBackground, .tabIndex = 128, .style = ButtonStyle::Graphical},
        {.name = "Command114", .kind = Kind::CommandButton, .caption = "Thai", .left = 120, .top = 600, .width = 1095, .height = 375, .backColour = infoBackground, .tabIndex = 127, .style = ButtonStyle::Graphical},
        {.name = "Command78", .kind = Kind::CommandButton, .caption = "Exit", .left = 9120, .top = 7920, .width = 1815, .height = 375, .backColour = rgb("#FF0000"), .font = exitFont, .tabIndex = 88, .style = ButtonStyle::Graphical, .inertButtonOption = false},
        {.name = "txt5", .kind = Kind::TextBox, .left = 5160, .top = 1800, .width = 1335, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 32, .accessibleName = "Boils"},
        {.name = "txt4", .kind = Kind::TextBox, .left = 2520, .top = 1800, .width = 1455, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 30, .accessibleName = "Melts"},
        {.name = "txt3", .kind = Kind::TextBox, .left = 7560, .top = 1320, .width = 1335, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 28, .accessibleName = "Weight"},
        {.name = "txt2", .kind = Kind::TextBox, .left = 5160, .top = 1320, .width = 1335, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 26, .accessibleName = "Number"},
        {.name = "txt1", .kind = Kind::TextBox, .left = 2520, .top = 1320, .width = 1455, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 24, .accessibleName = "Name"},
        {.name = "Label10", .kind = Kind::Label, .caption = "Version", .left = 240, .top = 120, .width = 1095, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#FFFF00"), .font = versionFont, .tabIndex = 129},
        {.name = "Shape2", .kind = Kind::Shape, .left = 1560, .top = 1080, .width = 7575, .height = 1335, .borderColour = rgb("#0000FF"), .fillColour = rgb("#FFFF00"), .shapeStyle = shapeStyle::dashDot},
        {.name = "Label6", .kind = Kind::Label, .caption = "Periodic Teble Of The  Elements ", .left = 2640, .top = 120, .width = 6855, .height = 735, .backColour = rgb("#FFFF00"), .font = titleFont, .tabIndex = 87},
        {.name = "Label5", .kind = Kind::Label, .caption = "Boils", .left = 4320, .top = 1800, .width = 975, .height = 255, .backColour = rgb("#FF80FF"), .font = tahoma, .tabIndex = 33},
        {.name = "Label4", .kind = Kind::Label, .caption = "Melts", .left = 1800, .top = 1800, .width = 855, .height = 255, .backColour = rgb("#FF80FF"), .font = tahoma, .tabIndex = 31},
        {.name = "Label3", .kind = Kind::Label, .caption = "Weight", .left = 6720, .top = 1320, .width = 975, .height = 255, .backColour = rgb("#FF00FF"), .font = tahoma, .tabIndex = 29},
        {.name = "Label2", .kind = Kind::Label, .caption = "Number :", .left = 4320, .top = 1320, .width = 975, .height = 255, .backColour = rgb("#FF00FF"), .font = tahoma, .tabIndex = 27},
        {.name = "Label1", .kind = Kind::Label, .caption = "Name :", .left = 1800, .top = 1320, .width = 855, .height = 255, .backColour = rgb("#FF00FF"), .font = tahoma, .tabIndex = 25},
    };
    // clang-format on

    constexpr std::string_view surfaceOrder[] = {
        "Label10",
        "Shape2",
        "Shape1",
        "Label9",
        "Label8",
        "Label7",
        "Label6",
        "Label5",
        "Label4",
        "Label3",
        "Label2",
        "Label1",
    };

    // Builds the full control list at compile time. Each catalogue element becomes a button at
    // form1Origin plus 600 twips per column and row, so column 3, row 2 lands at left 840 + 1200 =
    // 2040 and top 2040 + 600 = 2640, while row 8 drops to 2040 + 4440 = 6480. Each tab index set
    // in `own` or form1Legend must equal what form1TabSequence gives (Command78: 88, txt1: 24), or
    // the build throws. Labels and shapes come from surfaceOrder, so Label7 to Label9 and Shape1,
    // which live in form1Legend, must be listed there too.
    constexpr auto controls = mainWindowControls(form1Origin, form1TabSequence, own, form1Legend, surfaceOrder);

    // The ampersand marks the access key of the caption, here the x of Exit.
    constexpr MenuItem fileItems[] = { { "mExit", "E&xit" } };
    // Only mAbout carries a third value, the 1 that makes it a control-array member; mAbout_Click
    // receives that index and ignores it.
    constexpr MenuItem menu[] = {
        { "mFile", "&File", {}, fileItems },
        { "mAbout", "About", 1 },
    };

    // Sizes are in twips, like the grid. An 18th grid column would end at 840 + 600 × 17 + 495 =
    // 11535, inside the 11880 width, and row 9 ends at 2040 + 5040 + 495 = 7575, inside the 8595
    // height. As the start-up window, it centres on the screen rather than on an owner. Unlike
    // Form2, it sets no language.
    constexpr WindowDescription description {
        .name = "Form1",
        .backColour = rgb("#00C0C0"),
        .clientWidth = 11880,
        .clientHeight = 8595,
        .startUpPosition = StartUpPosition::CentreOfScreen,
        .mousePointer = MousePointer::Custom,
        .cursor = { &assets::arrowCursor },
        .image = { &assets::topBand },
        .options = { .inertSharedOption = false, .inertWord1 = 0x00000001u },
        .accessibleName = "Periodic table of the elements",
        .controls = controls,
        .menu = menu,
    };

    using forms::Click;
    using forms::ObjectId;
    using forms::Runtime;
    using forms::Status;

    // The "Thai" button hands the program over to Form2; Form2's "English" button calls the same
    // helper to come back.
    Status Command114_Click(Runtime& rt, ObjectId self, const Click&) { return switchMainWindow(rt, self, "Form2"); }
    // Both the Exit button and File > Exit call endProgram, so they behave alike.
    Status Command78_Click(Runtime& rt, ObjectId self, const Click&) { return endProgram(rt, self); }
    Status mExit_Click(Runtime& rt, ObjectId self, const Click&) { return endProgram(rt, self); }
    // The item is a control-array member; its index is delivered and not needed.
    Status mAbout_Click(Runtime& rt, ObjectId self, const Click& /*Index*/) { return showWindow(rt, self, "About"); }

    // Each entry ties a control or menu item, by name, to a handler for one event. A name that
    // matches nothing in the description fails the static_assert below.
    constexpr forms::Binding ownBindings[] = {
        { "Command114", forms::Event::Click, &Command114_Click },
        { "Command78", forms::Event::Click, &Command78_Click },
        { "mExit", forms::Event::Click, &mExit_Click },
        { "mAbout", forms::Event::Click, &mAbout_Click },
    };
    // The element buttons' bindings are not listed here. The window's own entries go through
    // withElementButtons, the same call Form2 makes, and the result is what the WindowClass is
    // built from.
    constexpr auto bindings = withElementButtons(ownBindings);

} // namespace

// The check runs at compile time, so renaming a control or menu item while leaving its binding
// stops the build instead of failing when the program runs.
static_assert(unboundNames({ description, bindings }).empty(), "Form1 binds a name it does not have");
// constinit requires the window class to be initialised at compile time, so no start-up code
// depends on the order of static initialisation.
constinit const WindowClass Form1 { description, bindings };

} // namespace windows
