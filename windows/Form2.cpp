// Form2: the Thai main window, reached from Form1's "Thai" button.

#include "assets/Pictures.h"
#include "windows/Grid.h"
#include "windows/Handlers.h"
#include "windows/WindowClass.h"

namespace windows {
namespace {

    // Only the five panel labels use this Thai face at 18 points. The text boxes beside them keep
    // the shared tahoma font.
    constexpr Font jasmine { .face = "JasmineUPC", .size = pt(18), .charset = thaiCharset };

    // clang-format off
    // Everything but the grid and the legend. The Thai captions: ชื่อ (name),
    // เลข (number), นำหนัก (weight), จุดหลอมเหลว (melting point) and
    // จุดเดือด (boiling point).
    constexpr Control own[] = {
        {.name = "Command115", .kind = Kind::CommandButton, .caption = "English", .left = 120, .top = 1080, .width = 1095, .height = 375, .backColour = infoBackground, .tabIndex = 128, .style = ButtonStyle::Graphical},
        {.name = "Command114", .kind = Kind::CommandButton, .caption = "Thai", .left = 120, .top = 600, .width = 1095, .height = 375, .backColour = infoBackground, .tabIndex = 127, .style = ButtonStyle::Graphical},
        {.name = "txt1", .kind = Kind::TextBox, .left = 2520, .top = 1200, .width = 1455, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 93, .accessibleName = "\u0E0A\u0E37\u0E48\u0E2D"},
        {.name = "txt2", .kind = Kind::TextBox, .left = 5520, .top = 1200, .width = 1335, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 92, .accessibleName = "\u0E40\u0E25\u0E02"},
        {.name = "txt3", .kind = Kind::TextBox, .left = 7920, .top = 1200, .width = 1335, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 91, .accessibleName = "\u0E19\u0E33\u0E2B\u0E19\u0E31\u0E01"},
        {.name = "txt4", .kind = Kind::TextBox, .left = 3480, .top = 1680, .width = 1455, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 90, .accessibleName = "\u0E08\u0E38\u0E14\u0E2B\u0E25\u0E2D\u0E21\u0E40\u0E2B\u0E25\u0E27"},
        {.name = "txt5", .kind = Kind::TextBox, .left = 6960, .top = 1680, .width = 1335, .height = 375, .backColour = rgb("#C0FFFF"), .font = tahoma, .tabIndex = 89, .accessibleName = "\u0E08\u0E38\u0E14\u0E40\u0E14\u0E37\u0E2D\u0E14"},
        {.name = "Command78", .kind = Kind::CommandButton, .caption = "Exit", .left = 9000, .top = 7800, .width = 1815, .height = 375, .backColour = rgb("#FF0000"), .font = exitFont, .tabIndex = 35, .style = ButtonStyle::Graphical, .inertButtonOption = false},
        {.name = "Label10", .kind = Kind::Label, .caption = "Version", .left = 240, .top = 120, .width = 1095, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#FFFF00"), .font = versionFont, .tabIndex = 129},
        {.name = "Label1", .kind = Kind::Label, .caption = "\u0E0A\u0E37\u0E48\u0E2D", .left = 1680, .top = 1200, .width = 975, .height = 375, .backColour = rgb("#FF00FF"), .font = jasmine, .tabIndex = 126},
        {.name = "Label2", .kind = Kind::Label, .caption = "\u0E40\u0E25\u0E02", .left = 4560, .top = 1200, .width = 975, .height = 375, .backColour = rgb("#FF00FF"), .font = jasmine, .tabIndex = 125},
        {.name = "Label3", .kind = Kind::Label, .caption = "\u0E19\u0E33\u0E2B\u0E19\u0E31\u0E01", .left = 7080, .top = 1200, .width = 975, .height = 375, .backColour = rgb("#FF00FF"), .font = jasmine, .tabIndex = 124},
        {.name = "Label4", .kind = Kind::Label, .caption = "\u0E08\u0E38\u0E14\u0E2B\u0E25\u0E2D\u0E21\u0E40\u0E2B\u0E25\u0E27", .left = 1920, .top = 1680, .width = 1575, .height = 375, .backColour = rgb("#FF80FF"), .font = jasmine, .tabIndex = 123},
        {.name = "Label5", .kind = Kind::Label, .caption = "\u0E08\u0E38\u0E14\u0E40\u0E14\u0E37\u0E2D\u0E14", .left = 5520, .top = 1680, .width = 1455, .height = 375, .backColour = rgb("#FF80FF"), .font = jasmine, .tabIndex = 122},
        {.name = "Label6", .kind = Kind::Label, .caption = "Periodic Teble Of The  Elements ", .left = 2520, .top = 120, .width = 6855, .height = 735, .backColour = rgb("#FFFF00"), .font = titleFont, .tabIndex = 121},
        {.name = "Shape2", .kind = Kind::Shape, .left = 1440, .top = 960, .width = 8295, .height = 1335, .borderColour = rgb("#0000FF"), .fillColour = rgb("#FFFF00"), .shapeStyle = shapeStyle::dashDot},
    };
    // clang-format on

    constexpr std::string_view surfaceOrder[] = {
        "Label10",
        "Label1",
        "Label2",
        "Label3",
        "Label4",
        "Label5",
        "Label6",
        "Label7",
        "Label8",
        "Label9",
        "Shape1",
        "Shape2",
    };

    // Same builder as Form1, but form2Origin (720, 1920) shifts the grid 120 twips left and up, as
    // Shape2 and the legend are shifted. form2TabSequence runs mostly in reverse. For example,
    // buttons(4, 1) starts at 114 and runs downward, so tabIndexIn gives Command1 114 + (4 − 1) =
    // 117. Every tab index written in `own` or form2Legend must match: txt1 93, Command78 35,
    // Label1 126, and Command113 0.
    constexpr auto controls = mainWindowControls(form2Origin, form2TabSequence, own, form2Legend, surfaceOrder);

    // ไ&ฟล์ (file) holding &ออก (exit), and ผู้จัดทำ (the makers).
    constexpr MenuItem fileItems[] = { { "mExit", "&\u0E2D\u0E2D\u0E01" } };
    // Unlike Form1's menu, mAbout here has no third value, and its handler below takes no index.
    constexpr MenuItem menu[] = {
        { "mFile", "\u0E44&\u0E1F\u0E25\u0E4C", {}, fileItems },
        { "mAbout", "\u0E1C\u0E39\u0E49\u0E08\u0E31\u0E14\u0E17\u0E33" },
    };

    // The grid still fits the shorter client area: row 9 ends at 1920 + 5040 + 495 = 7455, and
    // Exit ends at 7800 + 375 = 8175, both inside 8460. Setting Language::Thai makes the element
    // descriptions name the rows below the table in Thai. The legend words come from form2Legend's
    // Thai swatch names. Unlike Form1, this window has no top-band image and no inertWord1 option.
    constexpr WindowDescription description {
        .name = "Form2",
        .backColour = rgb("#00C0C0"),
        .clientWidth = 11880,
        .clientHeight = 8460,
        // Form2 is always shown without owner, so it is centred on the screen.
        .startUpPosition = StartUpPosition::CentreOfOwner,
        .mousePointer = MousePointer::Custom,
        .cursor = { &assets::arrowCursor },
        .options = { .inertSharedOption = false },
        // ตารางธาตุ: the periodic table.
        .accessibleName = "\u0E15\u0E32\u0E23\u0E32\u0E07\u0E18\u0E32\u0E15\u0E38",
        .language = Language::Thai,
        .controls = controls,
        .menu = menu,
    };

    using forms::Click;
    using forms::ObjectId;
    using forms::Runtime;
    using forms::Status;

    // The "English" button hands the program back to Form1 with the same helper that Form1's
    // "Thai" button uses to reach this window.
    Status Command115_Click(Runtime& rt, ObjectId self, const Click&) { return switchMainWindow(rt, self, "Form1"); }
    // Form2 only ever exists as its default instance, so this shows the
    // window itself, which is already shown: nothing changes.
    Status Command114_Click(Runtime& rt, ObjectId self, const Click&) { return showWindow(rt, self, "Form2"); }
    // Both the Exit button and File > Exit call endProgram, as in Form1.
    Status Command78_Click(Runtime& rt, ObjectId self, const Click&) { return endProgram(rt, self); }
    Status mExit_Click(Runtime& rt, ObjectId self, const Click&) { return endProgram(rt, self); }
    // The menu item opens Form3, where Form1's opens About.
    Status mAbout_Click(Runtime& rt, ObjectId self, const Click&) { return showWindow(rt, self, "Form3"); }

    // Each name here must be a control or menu item of this description, or the static_assert
    // below fails.
    constexpr forms::Binding ownBindings[] = {
        { "Command115", forms::Event::Click, &Command115_Click },
        { "Command114", forms::Event::Click, &Command114_Click },
        { "Command78", forms::Event::Click, &Command78_Click },
        { "mExit", forms::Event::Click, &mExit_Click },
        { "mAbout", forms::Event::Click, &mAbout_Click },
    };
    // The element buttons' bindings come from withElementButtons, the same call Form1 makes, so
    // both main windows handle the grid alike.
    constexpr auto bindings = withElementButtons(ownBindings);

} // namespace

// The check runs at compile time, so a binding left for a renamed or removed control stops the
// build.
static_assert(unboundNames({ description, bindings }).empty(), "Form2 binds a name it does not have");
// constinit requires the window class to be initialised at compile time, so no start-up code
// depends on the order of static initialisation.
constinit const WindowClass Form2 { description, bindings };

} // namespace windows
