// About and Form3: the English and the Thai About window.

#include "assets/Pictures.h"
#include "windows/Handlers.h"
#include "windows/WindowClass.h"

namespace windows {
namespace {

    // Both label fonts are this face at the Font defaults, weight 700 and the western charset;
    // consteval does the point conversion while compiling, so numskill(15.75, true) gives size
    // 157500, italic.
    consteval Font numskill(double size, bool italic)
    {
        return { .face = "Numskill", .size = pt(size), .italic = italic };
    }
    // Shared by both windows and most of their labels; rgb puts red in the low byte and rejects
    // lower-case digits at compile time, so "#ffc0ff" would not build.
    constexpr Colour pink = rgb("#FFC0FF");
    // Both Image1 controls point at this one picture, shown 1500 twips (100 pixels) square.
    constexpr Picture globe { &assets::globe };
    // What a screen reader says for the globe, since an image has no caption.
    constexpr std::string_view globeDescription = "A globe showing North and Central America";

    // The maker's contact address and, after "โดย " (by), the author's name.
    constexpr std::string_view email = "E-mail =>kawin.t@example.com";
    constexpr std::string_view credit = "\u0E42\u0E14\u0E22 \u0E01\u0E27\u0E34\u0E19 \u0E17\u0E2D\u0E07\u0E14\u0E35";

    // clang-format off
    constexpr Control aboutControls[] = {
        {.name = "Command1", .kind = Kind::CommandButton, .caption = "OK", .left = 120, .top = 2040, .width = 1575, .height = 375, .tabIndex = 3},
        {.name = "Label6", .kind = Kind::Label, .caption = credit, .left = 3480, .top = 3000, .width = 1695, .height = 255, .tabIndex = 6},
        {.name = "Label5", .kind = Kind::Label, .caption = "Version 1.01", .left = 600, .top = 2640, .width = 1815, .height = 375, .backColour = pink, .tabIndex = 5},
        {.name = "Label4", .kind = Kind::Label, .caption = email, .left = 3240, .top = 2760, .width = 2895, .height = 375, .backColour = pink, .foreColour = rgb("#FF0000"), .tabIndex = 4},
        {.name = "Line1", .kind = Kind::Line, .left = 1080, .top = 2520, .x2 = 5160, .y2 = 2520},
        {.name = "Label3", .kind = Kind::Label, .caption = "Pell Studio-Marrowind", .left = 2280, .top = 1800, .width = 3495, .height = 495, .backColour = pink, .foreColour = rgb("#0000FF"), .font = numskill(15.75, true), .tabIndex = 2},
        {.name = "Label2", .kind = Kind::Label, .caption = "By", .left = 3720, .top = 960, .width = 375, .height = 495, .backColour = pink, .foreColour = rgb("#C00000"), .font = numskill(15.75, true), .tabIndex = 1},
        {.name = "Label1", .kind = Kind::Label, .caption = "ZUMO VELLACOR", .left = 2040, .top = 240, .width = 3615, .height = 495, .backColour = rgb("#FF8000"), .foreColour = rgb("#FFFF00"), .font = numskill(18, false), .tabIndex = 0},
        {.name = "Image1", .kind = Kind::Image, .left = 240, .top = 360, .width = 1500, .height = 1500, .picture = globe, .accessibleDescription = globeDescription},
    };

    // Form3 reuses About's controls without Label6, in another list order; that changes their
    // control ids (list position plus one) but not what a screen reader reads, because dialogText
    // orders labels by top and then left, which for About gives Label1, Label2, Label3, Label5,
    // Label4, Label6.
    constexpr Control form3Controls[] = {
        {.name = "Command1", .kind = Kind::CommandButton, .caption = "OK", .left = 120, .top = 1920, .width = 1575, .height = 375, .tabIndex = 0},
        {.name = "Label5", .kind = Kind::Label, .caption = "Version 1.01", .left = 840, .top = 2640, .width = 1815, .height = 375, .backColour = pink, .tabIndex = 5},
        {.name = "Image1", .kind = Kind::Image, .left = 240, .top = 240, .width = 1500, .height = 1500, .picture = globe, .accessibleDescription = globeDescription},
        {.name = "Label1", .kind = Kind::Label, .caption = "ZUMO VELLACOR", .left = 2040, .top = 360, .width = 3015, .height = 495, .backColour = rgb("#FF8000"), .foreColour = rgb("#FFFF00"), .font = numskill(18, false), .tabIndex = 4},
        {.name = "Label2", .kind = Kind::Label, .caption = "By", .left = 3360, .top = 1080, .width = 375, .height = 495, .backColour = pink, .foreColour = rgb("#C00000"), .font = numskill(15.75, true), .tabIndex = 3},
        {.name = "Label3", .kind = Kind::Label, .caption = "Pell Studio-Marrowind", .left = 2040, .top = 1800, .width = 3495, .height = 495, .backColour = pink, .foreColour = rgb("#0000FF"), .font = numskill(15.75, true), .tabIndex = 2},
        {.name = "Line1", .kind = Kind::Line, .left = 1080, .top = 2400, .x2 = 5160, .y2 = 2400},
        {.name = "Label4", .kind = Kind::Label, .caption = email, .left = 3240, .top = 2640, .width = 2895, .height = 375, .backColour = pink, .foreColour = rgb("#FF0000"), .tabIndex = 1},
    };
    // clang-format on

    constexpr WindowDescription aboutDescription {
        .name = "About",
        .caption = "About",
        .backColour = pink,
        .clientWidth = 7110,
        .clientHeight = 3375,
        .borderStyle = BorderStyle::FixedDialog,
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
        .startUpPosition = StartUpPosition::CentreOfScreen,
        .dialog = true,
        .controls = aboutControls,
    };

    // Unlike About, this keeps the defaults: the Sizable border, the minimise and maximise buttons
    // and the taskbar entry; Thai sets the language of its screen-reader words, and dialog still
    // lets Esc close it.
    constexpr WindowDescription form3Description {
        .name = "Form3",
        .caption = "\u0E1C\u0E39\u0E49\u0E08\u0E31\u0E14\u0E17\u0E33", // ผู้จัดทำ, the makers
        .backColour = pink,
        .clientWidth = 5985,
        .clientHeight = 3150,
        .startUpPosition = StartUpPosition::CentreOfScreen,
        .options = { .inertSharedOption = false, .inertForm3Option = false },
        .language = Language::Thai,
        .dialog = true,
        .controls = form3Controls,
    };

    // The OK button of either window: passes the window's own id to unloadSelf and returns that
    // status; the click details are unused.
    forms::Status Command1_Click(forms::Runtime& rt, forms::ObjectId self, const forms::Click&)
    {
        return unloadSelf(rt, self);
    }

    // One binding table serves both windows, since each has a Command1 meant to do the same thing.
    constexpr forms::Binding bindings[] = { { "Command1", forms::Event::Click, &Command1_Click } };

} // namespace

// Checked while compiling: renaming or dropping Command1 in either control list stops the build
// instead of leaving a binding to nothing.
static_assert(unboundNames({ aboutDescription, bindings }).empty(), "About binds a name it does not have");
static_assert(unboundNames({ form3Description, bindings }).empty(), "Form3 binds a name it does not have");
// constinit makes both window classes constant-initialised, so they are ready before any dynamic
// initialisation that reads them.
constinit const WindowClass About { aboutDescription, bindings };
constinit const WindowClass Form3 { form3Description, bindings };

} // namespace windows
