/*
 * Builds the fixed window tables that the widget tests start a runtime with, together with the
 * click handlers bound to their controls. A probe window places controls, a menu and two generated
 * GIF pictures at pixel rectangles taken from the probe namespace, so that tests can read back
 * colours at known points. The Main, Other and Ghost windows exercise showing, unloading, ending,
 * and the three ways a handler can fail. Arrayed holds two buttons that share a name. Every
 * handler first calls record(), which appends to the process-wide list that RuntimeTest::SetUp
 * clears.
 */
#include "TestWindows.h"

#include "assets/Gif.h"
#include "assets/Pictures.h"

namespace zvtest {

using forms::Click;
using forms::ObjectId;
using forms::Ref;
using forms::Runtime;
using forms::Status;
using windows::ButtonStyle;
using windows::Colour;
using windows::Control;
using windows::Kind;

// The function-local static outlives every test; only the fixture's SetUp empties it.
std::vector<DeliveredClick>& deliveredClicks()
{
    static std::vector<DeliveredClick> clicks;
    return clicks;
}

namespace {

    // Scales pixels by 15 into the units the descriptions use, so tw(60) is 900.
    constexpr int tw(int pixels) { return pixels * 15; }

    Colour colour(const QColor& c)
    {
        // Packs red into the low byte and blue into bits 16 to 23. For example, red 0x12, green
        // 0x34 and blue 0x56 give 0x563412.
        return { static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8
            | static_cast<std::uint32_t>(c.blue()) << 16 };
    }
    // QColor::rgb() is 0xAARRGGBB, so masking off alpha leaves 0x00RRGGBB. That is the reverse
    // byte order of colour(), and it is the order the GIF palette takes.
    std::uint32_t rgbOf(const QColor& c) { return c.rgb() & 0xFFFFFFu; }

    Control at(Control c, QRect box)
    {
        // For QRect(10, 20, 30, 40), this gives left 150, top 300, width 450 and height 600.
        c.left = tw(box.left());
        c.top = tw(box.top());
        c.width = tw(box.width());
        c.height = tw(box.height());
        return c;
    }

    // A picture is held by value in a description, through a span that has to
    // outlive it; these live for the whole test run.
    struct HeldPicture {
        std::vector<std::uint8_t> bytes;
        // The span views the vector's buffer. It is declared after bytes, so it is initialised
        // only once the vector holds the moved-in data.
        std::span<const unsigned char> span;
        explicit HeldPicture(std::vector<std::uint8_t> b)
            : bytes(std::move(b))
            , span(bytes)
        {
        }
        // The picture points at this object's span, so the HeldPicture must outlive every
        // description that uses it. Keeping it as a function-local static does that.
        windows::Picture picture() const { return { &span }; }
    };

    const HeldPicture& cornerlessGif()
    {
        // The image is encoded once, on the first call. It is 5 by 5, with every pixel set to the
        // edge colour (index 2).
        static const HeldPicture held([] {
            assets::GifImage gif;
            gif.width = 5;
            gif.height = 5;
            gif.palette = { 0x000000, rgbOf(probe::imageCentre), rgbOf(probe::imageEdge) };
            gif.transparentIndex = 0;
            gif.pixels.assign(25, 2);
            for (int corner : { 0, 4, 20, 24 })
                gif.pixels[static_cast<std::size_t>(corner)] = 0;
            // Index 12 is row 2, column 2, the single centre pixel.
            gif.pixels[12] = 1;
            return assets::encodeGif(gif);
        }());
        return held;
    }

    const HeldPicture& columnsGif()
    {
        static const HeldPicture held([] {
            assets::GifImage gif;
            gif.width = probe::picture.width();
            gif.height = probe::picture.height();
            for (const QColor& c : probe::pictureColumns)
                gif.palette.push_back(rgbOf(c));
            // Every pixel's palette index is its x, so each column is painted in its own colour
            // from pictureColumns. The picture must therefore be no wider than that list, and no
            // wider than 256 because of the byte cast.
            for (int y = 0; y < gif.height; ++y)
                for (int x = 0; x < gif.width; ++x)
                    gif.pixels.push_back(static_cast<std::uint8_t>(x));
            return assets::encodeGif(gif);
        }());
        return held;
    }

    Status record(Runtime& rt, ObjectId self, const Click& click)
    {
        // Stores the window's description, the control name and the control's index, so that tests
        // can tell members of a control array apart.
        deliveredClicks().push_back({ rt.describe(self), std::string(click.control), click.index });
        return forms::status::ok;
    }

    Status showNamed(Runtime& rt, ObjectId self, const Click& click, std::string_view kind)
    {
        record(rt, self, click);
        // Holds a reference to its own window while the handler runs, so that the fixture's check
        // that no reference remains after the click covers this case.
        const Ref window = Ref::share(rt, self);
        // Shows the default instance of the named window class. Ghost exists in lifecycleTable, so
        // showing it from there succeeds.
        const Ref other = forms::defaultInstance(rt, kind);
        forms::Show(other);
        return forms::status::ok;
    }
    Status showOther(Runtime& rt, ObjectId self, const Click& click) { return showNamed(rt, self, click, "Other"); }
    Status showGhost(Runtime& rt, ObjectId self, const Click& click) { return showNamed(rt, self, click, "Ghost"); }

    Status unloadSelf(Runtime& rt, ObjectId self, const Click& click)
    {
        record(rt, self, click);
        const Ref window = Ref::share(rt, self);
        // The window unloads itself while its own reference is still held by the handler.
        forms::Unload(window);
        return forms::status::ok;
    }

    Status endProgram(Runtime& rt, ObjectId self, const Click& click)
    {
        record(rt, self, click);
        const Ref window = Ref::share(rt, self);
        // Ends the whole program from inside a click handler, with the window's reference still
        // held.
        forms::End(rt);
        return forms::status::ok;
    }

    // A runtime call that failed, as every handler reports one.
    Status failCheck(Runtime& rt, ObjectId self, const Click& click)
    {
        record(rt, self, click);
        const Ref window = Ref::share(rt, self);
        forms::check(forms::status::failure, "Main.txtMain", forms::Interface::TextBox, forms::Operation::SetText);
        return forms::status::ok;
    }

    // A real failing runtime call: the window has no such text box.
    Status failWrite(Runtime& rt, ObjectId self, const Click& click)
    {
        record(rt, self, click);
        const Ref window = Ref::share(rt, self);
        forms::setText(window, "txtMissing", "lost");
        return forms::status::ok;
    }

    // A handler that returns a failing status instead of raising it.
    Status failStatus(Runtime& rt, ObjectId self, const Click& click)
    {
        record(rt, self, click);
        return forms::status::invalidArgument;
    }

    // clang-format off
    const Control* probeControls()
    {
        // Built on first use rather than as constexpr, because colour(), at() and the GIF are
        // computed at run time. The tab indexes run in a different order from the entries, which
        // lets the tests check focus order against declaration order.
        static const Control controls[] = {
            at({.name = "cmdFirst", .kind = Kind::CommandButton, .caption = "One", .backColour = colour(probe::firstFace),
                .font = windows::Font{.face = "MS SystemEx", .size = windows::pt(9), .charset = windows::thaiCharset},
                .tabIndex = 2, .style = ButtonStyle::Graphical}, probe::first),
            at({.name = "cmdSecond", .kind = Kind::CommandButton, .backColour = colour(probe::secondFace), .tabIndex = 0,
                .style = ButtonStyle::Graphical}, probe::second),
            at({.name = "cmdPlain", .kind = Kind::CommandButton, .caption = "Plain", .tabIndex = 4, .cancel = true}, probe::plain),
            at({.name = "cmdInfo", .kind = Kind::CommandButton, .caption = "Info",
                .backColour = windows::systemColour(windows::sys::infoBackground), .tabIndex = 5,
                .style = ButtonStyle::Graphical}, probe::info),
            at({.name = "txtBox", .kind = Kind::TextBox, .backColour = colour(probe::textBoxBack),
                .font = windows::Font{.face = "Tahoma", .size = windows::pt(11.25), .charset = windows::thaiCharset},
                .tabIndex = 3}, probe::textBox),
            at({.name = "lblUnder", .kind = Kind::Label, .backColour = colour(probe::labelUnderBack), .tabIndex = 7},
                probe::labelUnder),
            at({.name = "lblBack", .kind = Kind::Label, .caption = "Name", .backColour = colour(probe::labelBackColour),
                .foreColour = windows::rgb("#0000FF"),
                .font = windows::Font{.face = "Tahoma", .size = windows::pt(11.25), .charset = windows::thaiCharset},
                .tabIndex = 1}, probe::labelBack),
            at({.name = "lblPlain", .kind = Kind::Label, .caption = "x", .tabIndex = 6}, probe::labelPlain),
            at({.name = "shpDashed", .kind = Kind::Shape, .borderColour = colour(probe::shapeBorder),
                .fillColour = windows::rgb("#00FF00"), .shapeStyle = windows::shapeStyle::dashed}, probe::shape),
            {.name = "lnA", .kind = Kind::Line, .left = tw(probe::lineFrom.x()), .top = tw(probe::lineFrom.y()),
                .x2 = tw(probe::lineTo.x()), .y2 = tw(probe::lineTo.y())},
            at({.name = "imgGif", .kind = Kind::Image, .picture = cornerlessGif().picture()}, probe::image),
        };
        // Only a pointer is returned, so the description pairs it with probeControlCount.
        return controls;
    }
    // This must equal the number of entries in probeControls (currently 11), because the
    // description reads exactly this many.
    constexpr std::size_t probeControlCount = 11;

    constexpr windows::MenuItem probeToolItems[] = { { "mRun", "&Run" } };
    // mTools opens a submenu holding mRun, so choose() has to find an item that is not on the top
    // level.
    constexpr windows::MenuItem probeMenu[] = {
        { "mTools", "&Tools", {}, probeToolItems },
        { "mPick", "Pick", probe::pickIndex },
    };

    // Every probe button and menu item only records its click. The labels, text box, shape, line
    // and image have no handler.
    constexpr forms::Binding probeBindings[] = {
        { "cmdFirst", forms::Event::Click, &record },
        { "cmdSecond", forms::Event::Click, &record },
        { "cmdPlain", forms::Event::Click, &record },
        { "cmdInfo", forms::Event::Click, &record },
        { "mRun", forms::Event::Click, &record },
        { "mPick", forms::Event::Click, &record },
    };

    constexpr Control mainControls[] = {
        {.name = "btnOther", .kind = Kind::CommandButton, .caption = "Other", .left = tw(5), .top = tw(5), .width = tw(60), .height = tw(20), .tabIndex = 0},
        {.name = "btnEnd", .kind = Kind::CommandButton, .caption = "End", .left = tw(70), .top = tw(5), .width = tw(60), .height = tw(20), .tabIndex = 1},
        {.name = "btnFailCheck", .kind = Kind::CommandButton, .caption = "Check", .left = tw(5), .top = tw(30), .width = tw(60), .height = tw(20), .tabIndex = 2},
        {.name = "btnFailWrite", .kind = Kind::CommandButton, .caption = "Write", .left = tw(70), .top = tw(30), .width = tw(60), .height = tw(20), .tabIndex = 3},
        {.name = "btnFailStatus", .kind = Kind::CommandButton, .caption = "Status", .left = tw(135), .top = tw(30), .width = tw(60), .height = tw(20), .tabIndex = 4},
        {.name = "btnGhost", .kind = Kind::CommandButton, .caption = "Ghost", .left = tw(5), .top = tw(55), .width = tw(60), .height = tw(20), .tabIndex = 5},
        {.name = "btnQuiet", .kind = Kind::CommandButton, .caption = "Quiet", .left = tw(70), .top = tw(55), .width = tw(60), .height = tw(20), .tabIndex = 6},
        {.name = "txtMain", .kind = Kind::TextBox, .left = tw(5), .top = tw(80), .width = tw(100), .height = tw(20), .tabIndex = 7},
    };
    // btnQuiet and txtMain have no entry here, so a click on btnQuiet runs none of these handlers.
    constexpr forms::Binding mainBindings[] = {
        { "btnOther", forms::Event::Click, &showOther },
        { "btnEnd", forms::Event::Click, &endProgram },
        { "btnFailCheck", forms::Event::Click, &failCheck },
        { "btnFailWrite", forms::Event::Click, &failWrite },
        { "btnFailStatus", forms::Event::Click, &failStatus },
        { "btnGhost", forms::Event::Click, &showGhost },
    };

    constexpr Control otherControls[] = {
        {.name = "btnUnload", .kind = Kind::CommandButton, .caption = "Unload", .left = tw(5), .top = tw(5), .width = tw(60), .height = tw(20), .tabIndex = 0},
        {.name = "txtOther", .kind = Kind::TextBox, .left = tw(5), .top = tw(30), .width = tw(100), .height = tw(20), .tabIndex = 1},
    };
    constexpr forms::Binding otherBindings[] = { { "btnUnload", forms::Event::Click, &unloadSelf } };

    constexpr Control ghostControls[] = {
        {.name = "btnReal", .kind = Kind::CommandButton, .caption = "Real", .left = tw(5), .top = tw(5), .width = tw(60), .height = tw(20), .tabIndex = 0},
    };
    // cmdGhost names no control among ghostControls.
    constexpr forms::Binding ghostBindings[] = {
        { "btnReal", forms::Event::Click, &record },
        { "cmdGhost", forms::Event::Click, &record },
    };
    // Both buttons share the name cmdPick and differ only in .index, which reaches record()
    // through the Click.
    constexpr Control arrayControls[] = {
        {.name = "cmdPick", .kind = Kind::CommandButton, .caption = "First", .left = tw(5), .top = tw(5), .width = tw(60), .height = tw(20), .tabIndex = 0, .index = 0},
        {.name = "cmdPick", .kind = Kind::CommandButton, .caption = "Second", .left = tw(70), .top = tw(5), .width = tw(60), .height = tw(20), .tabIndex = 1, .index = 1},
    };
    constexpr forms::Binding arrayBindings[] = { { "cmdPick", forms::Event::Click, &record } };
    // clang-format on

    const windows::WindowClass& probeClass()
    {
        // A function-local static for the same reason as probeControls: its colours and picture
        // are computed at run time. The custom pointer uses the arrow cursor from the assets.
        static const windows::WindowDescription description {
            .name = "Probe",
            .backColour = colour(probe::back),
            .clientWidth = tw(probe::client.width()),
            .clientHeight = tw(probe::client.height()),
            .mousePointer = windows::MousePointer::Custom,
            .cursor = { &assets::arrowCursor },
            .image = columnsGif().picture(),
            .controls = { probeControls(), probeControlCount },
            .menu = probeMenu,
        };
        static const windows::WindowClass windowClass { description, probeBindings };
        return windowClass;
    }

    constexpr windows::WindowDescription mainDescription {
        .name = "Main", .caption = "Main", .clientWidth = tw(200), .clientHeight = tw(100), .controls = mainControls
    };
    constexpr windows::WindowDescription otherDescription {
        .name = "Other", .caption = "Other", .clientWidth = tw(120), .clientHeight = tw(60), .controls = otherControls
    };
    constexpr windows::WindowDescription ghostDescription {
        .name = "Ghost", .caption = "Ghost", .clientWidth = tw(80), .clientHeight = tw(40), .controls = ghostControls
    };
    constexpr windows::WindowDescription arrayDescription { .name = "Arrayed",
        .caption = "Arrayed",
        .clientWidth = tw(140),
        .clientHeight = tw(30),
        .controls = arrayControls };
    // constinit requires these classes to be constant-initialised, so the tables below can take
    // their addresses before any dynamic initialisation runs.
    constinit const windows::WindowClass arrayClass { arrayDescription, arrayBindings };
    constinit const windows::WindowClass mainClass { mainDescription, mainBindings };
    constinit const windows::WindowClass otherClass { otherDescription, otherBindings };
    constinit const windows::WindowClass ghostClass { ghostDescription, ghostBindings };

} // namespace

std::span<const windows::WindowClass* const> probeTable()
{
    // Each table is a function-local static array, so the returned span stays valid for the whole
    // run.
    static const windows::WindowClass* const table[] = { &probeClass() };
    return table;
}

std::span<const windows::WindowClass* const> lifecycleTable()
{
    // The Main window comes first in this table, followed by Other and Ghost.
    static const windows::WindowClass* const table[] = { &mainClass, &otherClass, &ghostClass };
    return table;
}

std::span<const windows::WindowClass* const> ghostTable()
{
    static const windows::WindowClass* const table[] = { &ghostClass };
    return table;
}

std::span<const windows::WindowClass* const> arrayTable()
{
    static const windows::WindowClass* const table[] = { &arrayClass };
    return table;
}

} // namespace zvtest
