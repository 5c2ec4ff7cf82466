#pragma once

// The window description model: every window is constant data, a set of
// window properties, an ordered control list and a menu tree. The forms
// runtime builds a live window from a description each time it loads it.
// Positions and sizes are twips (1/1440 inch, 15 per pixel at 96 dpi).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace windows {

// A colour: an RGB value with red in the low byte, or, with the top bit set,
// a system colour by index, looked up in the desktop's scheme at paint time.
struct Colour {
    std::uint32_t value;

    static constexpr std::uint32_t systemFlag = 0x80000000u;

    [[nodiscard]] constexpr bool isSystem() const { return (value & systemFlag) != 0; }
    [[nodiscard]] constexpr int systemIndex() const { return static_cast<int>(value & 0xFFu); }
    [[nodiscard]] constexpr int red() const { return static_cast<int>(value & 0xFFu); }
    [[nodiscard]] constexpr int green() const { return static_cast<int>((value >> 8) & 0xFFu); }
    [[nodiscard]] constexpr int blue() const { return static_cast<int>((value >> 16) & 0xFFu); }
    friend constexpr bool operator==(Colour, Colour) = default;
};

// System colour indexes the descriptions and the kinds' defaults use.
namespace sys {
    inline constexpr int window = 5;
    inline constexpr int windowText = 8;
    inline constexpr int buttonFace = 15;
    inline constexpr int buttonText = 18;
    inline constexpr int infoBackground = 24;
}

[[nodiscard]] constexpr Colour systemColour(int index)
{
    return { Colour::systemFlag | static_cast<std::uint32_t>(index) };
}

// "#RRGGBB" as written in the tables.
consteval Colour rgb(const char (&hex)[8])
{
    if (hex[0] != '#')
        throw "a colour is written #RRGGBB";
    auto digit = [](char c) -> std::uint32_t {
        if (c >= '0' && c <= '9')
            return static_cast<std::uint32_t>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<std::uint32_t>(c - 'A' + 10);
        throw "a colour is written with upper-case hexadecimal digits";
    };
    const std::uint32_t r = digit(hex[1]) * 16 + digit(hex[2]);
    const std::uint32_t g = digit(hex[3]) * 16 + digit(hex[4]);
    const std::uint32_t b = digit(hex[5]) * 16 + digit(hex[6]);
    return { r | (g << 8) | (b << 16) };
}

inline constexpr std::uint16_t westernCharset = 0;
inline constexpr std::uint16_t thaiCharset = 222;

struct Font {
    std::string_view face;
    std::int32_t size; // in 1/10000 point
    std::uint16_t weight = 700;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::uint16_t charset = westernCharset;
    friend constexpr bool operator==(const Font&, const Font&) = default;
};

// Points to the size unit of Font: pt(11.25) is 112500.
consteval std::int32_t pt(double points) { return static_cast<std::int32_t>(points * 10000.0 + 0.5); }

// A whole image file held by value: a GIF, or a Windows cursor file.
struct Picture {
    const std::span<const unsigned char>* file = nullptr;

    [[nodiscard]] bool empty() const { return file == nullptr || file->empty(); }
    [[nodiscard]] std::span<const unsigned char> bytes() const
    {
        return file ? *file : std::span<const unsigned char> {};
    }
};

enum class Kind : std::uint8_t { CommandButton, Label, TextBox, Shape, Line, Image };
enum class ButtonStyle : std::uint8_t { Standard, Graphical };

// How the one stored shape style value shows: as the outline's line style.
// 2 is dashed, 4 dash-dot; the inside is never painted, so the labels inside
// an outline stay readable whatever the stacking order.
namespace shapeStyle {
    inline constexpr int solid = 0;
    inline constexpr int dashed = 2;
    inline constexpr int dashDot = 4;
}

// One control. Only the properties of its kind mean anything; a property left
// empty takes the kind's default (see the functions below).
struct Control {
    std::string_view name;
    Kind kind;
    std::string_view caption {};
    int left = 0; // a line's x1
    int top = 0; // a line's y1
    int width = 0;
    int height = 0;
    std::optional<Colour> backColour {};
    std::optional<Colour> foreColour {};
    std::optional<Font> font {};
    std::optional<std::int16_t> tabIndex {};
    ButtonStyle style = ButtonStyle::Standard;
    // Shape.
    std::optional<Colour> borderColour {};
    std::optional<Colour> fillColour {};
    int shapeStyle = shapeStyle::solid;
    // Line end point.
    int x2 = 0;
    int y2 = 0;
    // Image.
    Picture picture {};
    // The cancel flag the designer set on Cr. The descriptions carry it and
    // nothing acts on it: a cancel button is clicked by Esc, and Esc, the key
    // a user presses to back out, must not fill the panel with chromium.
    bool cancel = false;
    // A button option that is off on Exit and the Metals swatch; the
    // descriptions carry it, nothing shows it.
    bool inertButtonOption = true;
    std::optional<std::int16_t> index {}; // control-array index
    // What a screen reader says. A button's caption follows its name; a text
    // box is named by the label beside it; a picture is described.
    std::string_view accessibleName {};
    std::string_view accessibleDescription {};
};

struct MenuItem {
    std::string_view name;
    std::string_view caption;
    std::optional<std::int16_t> index {};
    std::span<const MenuItem> children {};
};

enum class BorderStyle : std::uint8_t { Sizable, FixedDialog };
// The language of the words a window shows and of those it gives a screen
// reader.
enum class Language : std::uint8_t { English, Thai };
enum class StartUpPosition : std::uint8_t { CentreOfScreen, CentreOfOwner };
enum class MousePointer : std::uint8_t { Default, Custom };

// Window options whose effect the window designer left open. The control box
// stays on every window. The windows must still carry the others although
// nothing shows them (hence "inert"): the option Form1, Form2 and Form3 switch
// off, the second one Form3 switches off, and the option word Form1 sets.
struct WindowOptions {
    bool controlBox = true;
    bool inertSharedOption = true;
    bool inertForm3Option = true;
    std::uint32_t inertWord1 = 0x00000000u;
};

struct WindowDescription {
    std::string_view name;
    std::string_view caption {};
    Colour backColour = systemColour(sys::buttonFace);
    int clientWidth = 0;
    int clientHeight = 0;
    BorderStyle borderStyle = BorderStyle::Sizable;
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true;
    StartUpPosition startUpPosition = StartUpPosition::CentreOfScreen;
    MousePointer mousePointer = MousePointer::Default;
    Picture cursor {};
    // The window's picture, painted once at the client area's top-left corner
    // over the back colour and under every control.
    Picture image {};
    WindowOptions options {};
    // What a screen reader calls the window when its caption is empty.
    std::string_view accessibleName {};
    Language language = Language::English;
    // A window that works as a dialog whatever its border: screen readers meet
    // it as a dialog whose text, its labels (dialogText), they read when it
    // opens, and Esc closes it as the platform's close command does. Nothing
    // shown depends on it.
    bool dialog = false;
    std::span<const Control> controls {};
    std::span<const MenuItem> menu {};
};

// Buttons and text boxes are child widgets of the live window, above
// everything painted on its surface; the other kinds are painted.
[[nodiscard]] constexpr bool isChildWidget(const Control& c)
{
    return c.kind == Kind::CommandButton || c.kind == Kind::TextBox;
}

// The kinds' defaults.
[[nodiscard]] constexpr Colour backColourOf(const Control& c)
{
    if (c.backColour)
        return *c.backColour;
    return systemColour(c.kind == Kind::TextBox ? sys::window : sys::buttonFace);
}
[[nodiscard]] constexpr Colour foreColourOf(const Control& c)
{
    if (c.foreColour)
        return *c.foreColour;
    return systemColour(c.kind == Kind::TextBox || c.kind == Kind::Line ? sys::windowText : sys::buttonText);
}
[[nodiscard]] constexpr Colour borderColourOf(const Control& c)
{
    return c.borderColour ? *c.borderColour : systemColour(sys::windowText);
}

// Control ids: the window is 0, its controls 1, 2, 3 ... in control-list
// order, and the menu items follow in menu order.
[[nodiscard]] constexpr int controlId(const WindowDescription& w, const Control& c)
{
    return static_cast<int>(&c - w.controls.data()) + 1;
}

[[nodiscard]] const Control* findControl(
    const WindowDescription&, std::string_view name, std::optional<std::int16_t> index = std::nullopt);
[[nodiscard]] const MenuItem* findMenuItem(
    const WindowDescription&, std::string_view name, std::optional<std::int16_t> index = std::nullopt);
// Menu items in menu order (each item before its children), with their ids.
struct NumberedMenuItem {
    const MenuItem* item;
    int id;
    int depth;
};
[[nodiscard]] std::vector<NumberedMenuItem> menuItems(const WindowDescription&);

// Twips to device-independent pixels, 15 twips a pixel (96 dpi); the
// platform scales those to the screen.
inline constexpr int twipsPerPixel = 15;
[[nodiscard]] constexpr int twipsToPixels(int twips) { return twips / twipsPerPixel; }

// A dialog's text as a screen reader reads it when the dialog opens: the
// shown captions of its labels in reading order, top to bottom and, at one
// height, left to right, each as a sentence of its own.
[[nodiscard]] std::string dialogText(const WindowDescription&);

// A caption as shown: the "&" before a character marks an access key (the
// toolkit underlines it in menus) and is not shown; "&&" shows one "&".
struct ShownCaption {
    std::string text;
};
[[nodiscard]] ShownCaption showCaption(std::string_view caption);

} // namespace windows
