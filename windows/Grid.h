#pragma once

// The periodic-table grid and legend that both main windows carry: where each
// element button lies, what every element button looks like, the Tab
// sequences, the faces and colour both give their own controls, and the
// builder that merges them with a window's own controls into one control
// list.

#include "catalogue/Catalogue.h"
#include "windows/Description.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace windows {

struct GridOrigin {
    int x;
    int y;
};

inline constexpr GridOrigin form1Origin { 840, 2040 };
inline constexpr GridOrigin form2Origin { 720, 1920 };
inline constexpr int gridPitch = 600;
inline constexpr int elementSize = 495;

struct Box {
    int left;
    int top;
    int width;
    int height;
    friend constexpr bool operator==(const Box&, const Box&) = default;
};

[[nodiscard]] constexpr Box placeElement(GridOrigin origin, int column, int row)
{
    // The lanthanide and actinide rows sit 240 twips lower than the pitch
    // alone would put rows 8 and 9.
    const int top = row == 8 ? origin.y + 4440 : row == 9 ? origin.y + 5040 : origin.y + gridPitch * (row - 1);
    return { origin.x + gridPitch * (column - 1), top, elementSize, elementSize };
}

[[nodiscard]] constexpr Colour classColour(catalogue::ColourClass colourClass)
{
    switch (colourClass) {
    case catalogue::ColourClass::Metal:
        return rgb("#C0C0FF");
    case catalogue::ColourClass::Metalloid:
        return rgb("#FFE0C0");
    case catalogue::ColourClass::Nonmetal:
        return rgb("#FF8080");
    case catalogue::ColourClass::FirstPeriod:
        return rgb("#FFC0FF");
    }
    return rgb("#000000");
}

inline constexpr Font elementFont { .face = "MS SystemEx", .size = pt(9), .charset = thaiCharset };

// What both main windows' own controls are drawn with: the text boxes (and
// Form1's panel labels), Exit, "Version", the title, and the language
// buttons' colour.
inline constexpr Font tahoma { .face = "Tahoma", .size = pt(11.25), .charset = thaiCharset };
inline constexpr Font exitFont { .face = "MS SystemEx", .size = pt(12), .italic = true, .charset = thaiCharset };
inline constexpr Font versionFont { .face = "MS Sans Serif", .size = pt(14.25), .charset = thaiCharset };
inline constexpr Font titleFont {
    .face = "Monotype Corsiva", .size = pt(27.75), .italic = true, .charset = westernCharset
};
inline constexpr Colour infoBackground = systemColour(sys::infoBackground);

// One run of a Tab sequence: a single control by name, or the buttons
// Command<first> to Command<last> in that order (either direction).
struct TabRun {
    std::string_view name {};
    int first = 0;
    int last = 0;

    [[nodiscard]] constexpr int length() const
    {
        return name.empty() ? (first < last ? last - first : first - last) + 1 : 1;
    }
};

consteval TabRun buttons(int first, int last) { return { {}, first, last }; }

// The number N of a control named CommandN, or 0.
[[nodiscard]] constexpr int buttonNumber(std::string_view name)
{
    constexpr std::string_view prefix = "Command";
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return 0;
    int number = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The tab index a Tab sequence gives a control, or -1.
[[nodiscard]] constexpr int tabIndexIn(std::span<const TabRun> sequence, std::string_view name)
{
    const int number = buttonNumber(name);
    int tab = 0;
    for (const TabRun& run : sequence) {
        if (!run.name.empty()) {
            if (run.name == name)
                return tab;
        } else if (number != 0) {
            const int low = std::min(run.first, run.last);
            const int high = std::max(run.first, run.last);
            if (number >= low && number <= high)
                return tab + (run.first <= run.last ? number - run.first : run.first - number);
        }
        tab += run.length();
    }
    return -1;
}

// clang-format off
inline constexpr TabRun form1TabSequence[] = {
    buttons(1, 4),                                  // 0 to 3
    buttons(6, 25),                                 // 4 to 23
    {"txt1"}, {"Label1"}, {"txt2"}, {"Label2"}, {"txt3"},
    {"Label3"}, {"txt4"}, {"Label4"}, {"txt5"}, {"Label5"}, // 24 to 33, the info panel
    buttons(5, 5),                                  // 34
    buttons(26, 77),                                // 35 to 86
    {"Label6"},                                     // 87, the title
    buttons(78, 78),                                // 88, Exit
    buttons(79, 106),                               // 89 to 116
    buttons(109, 112),                              // 117 to 120
    buttons(107, 108), buttons(113, 113),           // 121 to 123, the legend swatches
    {"Label7"}, {"Label8"}, {"Label9"},             // 124 to 126, the legend labels
    buttons(114, 115),                              // 127, 128: "Thai", "English"
    {"Label10"},                                    // 129, "Version"
};

inline constexpr TabRun form2TabSequence[] = {
    buttons(113, 113), buttons(108, 107),           // 0 to 2, the legend swatches
    buttons(112, 109),                              // 3 to 6
    buttons(106, 79),                               // 7 to 34
    buttons(78, 78),                                // 35, Exit
    buttons(77, 26),                                // 36 to 87
    buttons(5, 5),                                  // 88
    {"txt5"}, {"txt4"}, {"txt3"}, {"txt2"}, {"txt1"}, // 89 to 93
    buttons(25, 6),                                 // 94 to 113
    buttons(4, 1),                                  // 114 to 117
    {"Label9"}, {"Label8"}, {"Label7"}, {"Label6"}, {"Label5"},
    {"Label4"}, {"Label3"}, {"Label2"}, {"Label1"}, // 118 to 126
    buttons(114, 115),                              // 127, 128
    {"Label10"},                                    // 129
};

// The legend's swatch buttons and the class each stands for: a swatch is
// painted in its class's colour and carries the class's words in the
// window's language (accessibleName), which the legend label beside it
// shows; a screen reader names the swatch by that label.
struct LegendSwatch {
    std::string_view name;
    catalogue::ColourClass colourClass;
};
inline constexpr LegendSwatch legendSwatches[] = {
    { "Command107", catalogue::ColourClass::Metal },
    { "Command108", catalogue::ColourClass::Metalloid },
    { "Command113", catalogue::ColourClass::Nonmetal },
};

inline constexpr Font form1LegendFont { .face = "MS SystemEx", .size = pt(12), .italic = true, .charset = thaiCharset };
inline constexpr Font form2LegendFont { .face = "CordiaUPC", .size = pt(18), .charset = thaiCharset };

// The legend: three swatch buttons, their labels and the outline around them.
inline constexpr Control form1Legend[] = {
    {.name = "Command107", .kind = Kind::CommandButton, .left = 360, .top = 6720, .width = 375, .height = 375, .backColour = classColour(catalogue::ColourClass::Metal), .tabIndex = 121, .style = ButtonStyle::Graphical, .inertButtonOption = false, .accessibleName = "Metals"},
    {.name = "Command108", .kind = Kind::CommandButton, .left = 360, .top = 7200, .width = 375, .height = 375, .backColour = classColour(catalogue::ColourClass::Metalloid), .tabIndex = 122, .style = ButtonStyle::Graphical, .accessibleName = "Metalloids"},
    {.name = "Command113", .kind = Kind::CommandButton, .left = 360, .top = 7680, .width = 375, .height = 375, .backColour = classColour(catalogue::ColourClass::Nonmetal), .tabIndex = 123, .style = ButtonStyle::Graphical, .accessibleName = "Nonmetals"},
    {.name = "Label7", .kind = Kind::Label, .caption = "Metals", .left = 840, .top = 6840, .width = 1455, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#C00000"), .font = form1LegendFont, .tabIndex = 124},
    {.name = "Label8", .kind = Kind::Label, .caption = "Metalloids", .left = 840, .top = 7320, .width = 1455, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#C00000"), .font = form1LegendFont, .tabIndex = 125},
    {.name = "Label9", .kind = Kind::Label, .caption = "Nonmetals", .left = 840, .top = 7800, .width = 1455, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#C00000"), .font = form1LegendFont, .tabIndex = 126},
    {.name = "Shape1", .kind = Kind::Shape, .left = 240, .top = 6480, .width = 2175, .height = 1935, .borderColour = rgb("#FFFF00"), .fillColour = rgb("#00FF00"), .shapeStyle = shapeStyle::dashed},
};

inline constexpr Control form2Legend[] = {
    {.name = "Command107", .kind = Kind::CommandButton, .left = 240, .top = 6600, .width = 375, .height = 375, .backColour = classColour(catalogue::ColourClass::Metal), .tabIndex = 2, .style = ButtonStyle::Graphical, .inertButtonOption = false, .accessibleName = "\u0E42\u0E25\u0E2B\u0E30"},
    {.name = "Command108", .kind = Kind::CommandButton, .left = 240, .top = 7080, .width = 375, .height = 375, .backColour = classColour(catalogue::ColourClass::Metalloid), .tabIndex = 1, .style = ButtonStyle::Graphical, .accessibleName = "\u0E01\u0E36\u0E48\u0E07\u0E42\u0E25\u0E2B\u0E30"},
    {.name = "Command113", .kind = Kind::CommandButton, .left = 240, .top = 7560, .width = 375, .height = 375, .backColour = classColour(catalogue::ColourClass::Nonmetal), .tabIndex = 0, .style = ButtonStyle::Graphical, .accessibleName = "\u0E2D\u0E42\u0E25\u0E2B\u0E30"},
    // โลหะ, กึ่งโลหะ, อโลหะ: metals, metalloids, nonmetals.
    {.name = "Label7", .kind = Kind::Label, .caption = "\u0E42\u0E25\u0E2B\u0E30", .left = 840, .top = 6600, .width = 1455, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#C00000"), .font = form2LegendFont, .tabIndex = 120},
    {.name = "Label8", .kind = Kind::Label, .caption = "\u0E01\u0E36\u0E48\u0E07\u0E42\u0E25\u0E2B\u0E30", .left = 840, .top = 7080, .width = 1455, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#C00000"), .font = form2LegendFont, .tabIndex = 119},
    {.name = "Label9", .kind = Kind::Label, .caption = "\u0E2D\u0E42\u0E25\u0E2B\u0E30", .left = 840, .top = 7560, .width = 1455, .height = 375, .backColour = rgb("#00C0C0"), .foreColour = rgb("#C00000"), .font = form2LegendFont, .tabIndex = 118},
    {.name = "Shape1", .kind = Kind::Shape, .left = 120, .top = 6360, .width = 2175, .height = 1935, .borderColour = rgb("#FFFF00"), .fillColour = rgb("#00FF00"), .shapeStyle = shapeStyle::dashed},
};
// clang-format on

namespace detail {
    // Every swatch of legendSwatches is in the legend, in its class's colour.
    consteval bool swatchesAsListed(std::span<const Control> legend)
    {
        return std::ranges::all_of(legendSwatches, [&](const LegendSwatch& s) {
            return std::ranges::any_of(legend,
                [&](const Control& c) { return c.name == s.name && c.backColour == classColour(s.colourClass); });
        });
    }
}
static_assert(detail::swatchesAsListed(form1Legend) && detail::swatchesAsListed(form2Legend));

namespace detail {
    consteval const Control& findIn(std::span<const Control> a, std::span<const Control> b, std::string_view name)
    {
        for (const Control& c : a)
            if (c.name == name)
                return c;
        for (const Control& c : b)
            if (c.name == name)
                return c;
        throw "a control of the surface order is missing";
    }
}

// Builds a main window's control list: the 109 element buttons from the
// catalogue, placed by the grid rule and given their tab index by the Tab
// sequence, merged with the window's own controls and its legend. Buttons and
// text boxes come first in strictly descending tab index; the controls
// painted on the window's surface follow in `surfaceOrder`.
template <std::size_t Own, std::size_t Legend>
consteval std::array<Control, catalogue::elementCount + Own + Legend> mainWindowControls(GridOrigin origin,
    std::span<const TabRun> sequence, const Control (&own)[Own], const Control (&legend)[Legend],
    std::span<const std::string_view> surfaceOrder)
{
    std::array<Control, catalogue::elementCount + Own + Legend> list {};
    std::size_t count = 0;

    for (const catalogue::Element& e : catalogue::all()) {
        const Box box = placeElement(origin, e.column, e.row);
        list[count++] = Control {
            .name = e.control,
            .kind = Kind::CommandButton,
            .caption = e.symbol,
            .left = box.left,
            .top = box.top,
            .width = box.width,
            .height = box.height,
            .backColour = classColour(e.colourClass),
            .font = elementFont,
            .tabIndex = static_cast<std::int16_t>(tabIndexIn(sequence, e.control)),
            .style = ButtonStyle::Graphical,
            .cancel = e.control == "Command26",
            .accessibleName = e.name,
        };
    }
    auto checkedTabIndex = [&](const Control& c) {
        if (c.tabIndex && *c.tabIndex != tabIndexIn(sequence, c.name))
            throw "a control's tab index differs from the Tab sequence";
    };
    for (const Control& c : own)
        if (isChildWidget(c))
            checkedTabIndex(c), list[count++] = c;
    for (const Control& c : legend)
        if (isChildWidget(c))
            checkedTabIndex(c), list[count++] = c;
    std::sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count),
        [](const Control& a, const Control& b) { return *a.tabIndex > *b.tabIndex; });

    for (std::string_view name : surfaceOrder) {
        const Control& c = detail::findIn(own, legend, name);
        checkedTabIndex(c);
        list[count++] = c;
    }
    if (count != list.size())
        throw "every control of a main window is a child widget or in its surface order";
    for (const Control& c : list)
        if (c.tabIndex && *c.tabIndex < 0)
            throw "every control with a tab index is in the Tab sequence";
    return list;
}

} // namespace windows
