// The runtime builds every control kind and property of the description
// model faithfully: checked on the probe window through the live widgets and
// the pixels they paint.

#include "RuntimeFixture.h"
#include "TestWindows.h"

#include "assets/Pictures.h"
#include "runtime/Look.h"
#include "runtime/Pictures.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gmock/gmock.h>

#include <cctype>
#include <cmath>

namespace zvtest {
namespace {

    using testing::ElementsAre;

    // Fixture that starts the runtime on the probe table and holds the live Probe window; each
    // test then reads that window's widgets, surface pixels and delivered clicks.
    class QtRuntimeControls : public RuntimeTest {
    protected:
        // ASSERT_NE in SetUp stops the test before its body when no Probe window is live, so the
        // tests may dereference window freely.
        void SetUp() override
        {
            RuntimeTest::SetUp();
            start(probeTable());
            window = live("Probe");
            ASSERT_NE(window, nullptr);
        }

        // Null for controls that are painted on the surface rather than given a widget, as the
        // first test checks.
        [[nodiscard]] QWidget* widget(const char* name) const { return window->widgetNamed(name); }
        // Captures the surface only, without the menu bar, so pixel coordinates match the probe's
        // rectangles.
        [[nodiscard]] QImage client() const { return snapshot(*window->surface()); }

        runtime::FormWindow* window = nullptr;
    };

    // Reads the application palette at call time, so expectations follow whatever style the test
    // platform installs.
    QColor systemColour(QPalette::ColorRole role) { return QApplication::palette().color(role); }

    TEST_F(QtRuntimeControls, PlacesEveryChildWidgetAtItsTwipsDividedByFifteen)
    {
        // Both parent and exact geometry are checked, so a control placed on the window instead of
        // the surface fails even when its rectangle matches.
        const std::pair<const char*, QRect> expected[] = {
            { "cmdFirst", probe::first },
            { "cmdSecond", probe::second },
            { "cmdPlain", probe::plain },
            { "cmdInfo", probe::info },
            { "txtBox", probe::textBox },
        };
        for (const auto& [name, box] : expected) {
            QWidget* w = widget(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(w->parentWidget(), window->surface()) << name << " is not on the client area";
            EXPECT_EQ(w->geometry(), box) << name;
        }
        // Controls painted on the client area have no widget of their own.
        for (const char* painted : { "lblBack", "lblPlain", "lblUnder", "shpDashed", "lnA", "imgGif" })
            EXPECT_EQ(widget(painted), nullptr) << painted;
    }

    TEST_F(QtRuntimeControls, ClientAreaIsExactlyTheDescribedSizeBelowTheMenuBar)
    {
        ASSERT_NE(window->menuBar(), nullptr);
        // The menu bar's height is read, not assumed; the surface must start right below it, and
        // the window must be the client size plus that height.
        const int menuHeight = window->menuBar()->height();
        EXPECT_GT(menuHeight, 0);
        EXPECT_EQ(window->surface()->geometry(), QRect(QPoint(0, menuHeight), probe::client));
        EXPECT_EQ(window->size(), QSize(probe::client.width(), probe::client.height() + menuHeight));

        // A larger window moves no control; the client area only grows.
        window->resize(window->width() + 100, window->height() + 50);
        // Geometry is read again only after settle(), and the surface must grow by exactly the 100
        // by 50 added, so the menu bar takes none of the growth.
        settle();
        EXPECT_EQ(window->surface()->size(), probe::client + QSize(100, 50));
        EXPECT_EQ(widget("cmdInfo")->geometry(), probe::info);
        EXPECT_EQ(widget("txtBox")->geometry(), probe::textBox);
    }

    // A point on the surface and the colour expected there, with a text naming it in failure
    // messages.
    struct PixelCase {
        const char* what;
        QPoint at;
        QColor expected;
    };

    TEST_F(QtRuntimeControls, PaintsEachControlInItsOwnColours)
    {
        // Points sit a few pixels inside each rectangle, and pairs on either side of an edge pin
        // the extent: the window picture covers columns 0 to 3 and rows 0 to 2 only, and the line
        // is one pixel high at lineFrom.y().
        const PixelCase cases[] = {
            { "window back colour", { 150, 180 }, probe::back },
            { "window picture, first column", { 0, 0 }, probe::pictureColumns[0] },
            { "window picture, last column", { 3, 2 }, probe::pictureColumns[3] },
            { "right of the window picture", { 4, 0 }, probe::back },
            { "below the window picture", { 0, 3 }, probe::back },
            { "graphical button face", probe::first.topLeft() + QPoint(2, 2), probe::firstFace },
            { "graphical button without caption", probe::second.bottomRight() - QPoint(6, 6), probe::secondFace },
            { "graphical button in a system colour", probe::info.topLeft() + QPoint(2, 2),
                systemColour(QPalette::ToolTipBase) },
            { "text box back colour", probe::textBox.bottomRight() - QPoint(4, 4), probe::textBoxBack },
            { "label back colour", probe::labelBack.bottomRight() - QPoint(1, 1), probe::labelBackColour },
            { "label without back colour", probe::labelPlain.bottomRight() - QPoint(1, 1),
                systemColour(QPalette::Button) },
            { "label uncovered part", probe::labelUnder.topLeft() + QPoint(5, 12), probe::labelUnderBack },
            { "label under a text box", QPoint(probe::textBox.left() + 15, probe::labelUnder.top() + 12),
                probe::textBoxBack },
            { "line", { 250, probe::lineFrom.y() }, systemColour(QPalette::Text) },
            { "above the line", { 250, probe::lineFrom.y() - 1 }, probe::back },
            { "below the line", { 250, probe::lineFrom.y() + 1 }, probe::back },
            { "image, transparent corner", probe::image.topLeft(), probe::back },
            { "image, transparent far corner", probe::image.bottomRight(), probe::back },
            { "image, opaque edge", probe::image.topLeft() + QPoint(1, 0), probe::imageEdge },
            { "image, opaque centre", probe::image.center(), probe::imageCentre },
            { "inside the outline", probe::shape.center(), probe::back },
        };
        // The surface is captured once and every point read from the same image; colours are
        // compared as hex strings so a failure prints readable values.
        const QImage image = client();
        for (const PixelCase& c : cases)
            EXPECT_EQ(hex(pixel(image, c.at)), hex(c.expected)) << c.what << " at " << c.at.x() << "," << c.at.y();
    }

    TEST_F(QtRuntimeControls, LabelCaptionIsDrawnInItsForeColour)
    {
        const QImage image = client();
        // Counts pure blue pixels inside the label's rectangle; more than ten show the caption was
        // drawn in its fore colour, whatever anti-aliasing does to the rest.
        int blue = 0;
        for (int y = probe::labelBack.top(); y <= probe::labelBack.bottom(); ++y)
            for (int x = probe::labelBack.left(); x <= probe::labelBack.right(); ++x)
                if (pixel(image, { x, y }) == QColor(0, 0, 255))
                    ++blue;
        EXPECT_GT(blue, 10) << "the caption \"Name\" is not drawn in blue";
    }

    TEST_F(QtRuntimeControls, SystemColoursAreLookedUpInThePaletteWhenPainting)
    {
        QPalette changed = window->palette();
        changed.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
        changed.setColor(QPalette::ToolTipBase, QColor(0x65, 0x43, 0x21));
        changed.setColor(QPalette::Text, QColor(0x0A, 0x0B, 0x0C));
        // The palette changes after the window is built, so the painted colours can only follow it
        // if system colours are resolved when painting.
        window->setPalette(changed);
        const QImage image = client();
        EXPECT_EQ(hex(pixel(image, probe::labelPlain.bottomRight() - QPoint(1, 1))), "#123456");
        EXPECT_EQ(hex(pixel(image, probe::info.topLeft() + QPoint(2, 2))), "#654321");
        EXPECT_EQ(hex(pixel(image, { 250, probe::lineFrom.y() })), "#0A0B0C");
        // Colours given as RGB stay what they are.
        EXPECT_EQ(hex(pixel(image, probe::first.topLeft() + QPoint(2, 2))), hex(probe::firstFace));
    }

    TEST_F(QtRuntimeControls, ShapeIsADashedOutlineOnePixelWideJustInsideItsRectangle)
    {
        const QImage image = client();
        const QColor border = probe::shapeBorder;
        const QRect r = probe::shape;
        // countRow and countColumn count the pixels of one colour along a row or column of the
        // shape's rectangle, corners included.
        auto countRow = [&](int y, const QColor& c) {
            int n = 0;
            for (int x = r.left(); x <= r.right(); ++x)
                n += pixel(image, { x, y }) == c;
            return n;
        };
        auto countColumn = [&](int x, const QColor& c) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                n += pixel(image, { x, y }) == c;
            return n;
        };
        // Each edge must be more than a third border colour and show at least one back pixel,
        // which a dashed line gives and a solid or missing one does not.
        for (int y : { r.top(), r.bottom() }) {
            EXPECT_GT(countRow(y, border), r.width() / 3) << "row " << y << " is no outline";
            EXPECT_GT(countRow(y, probe::back), 0) << "row " << y << " is solid, not dashed";
        }
        for (int x : { r.left(), r.right() }) {
            EXPECT_GT(countColumn(x, border), r.height() / 3) << "column " << x << " is no outline";
            EXPECT_GT(countColumn(x, probe::back), 0) << "column " << x << " is solid, not dashed";
        }
        // The rows and columns just outside the rectangle hold no border pixel, so the outline
        // lies inside the rectangle rather than centred on its edge.
        for (int y : { r.top() - 1, r.bottom() + 1 })
            EXPECT_EQ(countRow(y, border), 0) << "row " << y << " is outside the rectangle";
        for (int x : { r.left() - 1, r.right() + 1 })
            EXPECT_EQ(countColumn(x, border), 0) << "column " << x << " is outside the rectangle";
        // One pixel wide, and the fill colour is stored but never painted:
        // everywhere inside the outline the window shows through.
        int inside = 0;
        // Counts every pixel strictly inside the outline that differs from the back colour; any
        // nonzero count means a fill or a wider pen.
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right(); ++x)
                inside += pixel(image, { x, y }) != probe::back;
        EXPECT_EQ(inside, 0);
    }

    TEST_F(QtRuntimeControls, EarlierListedControlsLieAboveLaterOnes)
    {
        QWidget* surface = window->surface();
        const QRect overlap = probe::first.intersected(probe::second);
        ASSERT_FALSE(overlap.isEmpty());
        // The centre of the overlap of the first two buttons hits cmdFirst, listed first, while a
        // point of cmdSecond outside the overlap still hits cmdSecond.
        EXPECT_EQ(surface->childAt(overlap.center()), widget("cmdFirst"));
        EXPECT_EQ(surface->childAt(probe::second.bottomRight() - QPoint(2, 2)), widget("cmdSecond"));
        // Buttons and text boxes lie above everything painted on the surface.
        EXPECT_EQ(surface->childAt(probe::textBox.topLeft() + QPoint(2, 12)), widget("txtBox"));
        // A point of labelUnder outside the text box hits no child, since the label is painted and
        // has no widget.
        EXPECT_EQ(surface->childAt(probe::labelUnder.topLeft() + QPoint(2, 12)), nullptr);
    }

    // A button press or an edit repaints only part of the surface: that part
    // must come out as a paint of the whole surface has it, at scale 1 and at
    // a fractional scale, wherever it meets a painted control's edge.
    TEST_F(QtRuntimeControls, RepaintsAnyPartAsAPaintOfTheWholeSurface)
    {
        QWidget& surface = *window->surface();
        const QRect parts[] = {
            probe::labelBack.adjusted(10, 5, -10, -5), // inside a label
            { probe::labelBack.right(), probe::labelBack.top() + 4, 6, 6 }, // across a label's right edge
            { probe::labelPlain.left() - 3, probe::labelPlain.top() - 3, 5, 5 }, // over a label's corner
            { probe::labelBack.left() + 5, probe::labelBack.bottom() + 1, 20, 3 }, // just below a label
            { probe::shape.left() - 2, probe::shape.top() + 10, 4, 4 }, // across a shape's side
            { probe::shape.right() - 1, probe::shape.bottom() - 1, 3, 3 }, // over a shape's corner
            probe::labelUnder.adjusted(-1, 3, 0, -3), // a label partly under the text box
            probe::first, // beneath a button
            probe::textBox, // beneath the text box
        };
        // A colour no control paints, so a device pixel the partial render left untouched stands
        // out against the whole render.
        const QColor unpainted(1, 2, 3);
        // At 1.5, logical pixel edges fall between device pixels, which never happens at 1.
        for (const qreal ratio : { 1.0, 1.5 }) {
            // A fresh image for each render, sized in device pixels and tagged with the ratio so
            // render draws in logical coordinates; QSize takes ints, so any half pixel of width or
            // height is dropped.
            const auto image = [&] {
                QImage made(
                    QSize(probe::client.width() * ratio, probe::client.height() * ratio), QImage::Format_ARGB32);
                made.setDevicePixelRatio(ratio);
                made.fill(unpainted);
                return made;
            };
            QImage whole = image();
            surface.render(&whole);
            for (const QRect& part : parts) {
                QImage partial = image();
                // Renders only the part, at the same offset it has on the whole surface, so both
                // images can be compared pixel for pixel.
                surface.render(&partial, part.topLeft(), QRegion(part));
                // The device pixels wholly inside the part.
                const QRect inside(QPoint(std::ceil(part.left() * ratio), std::ceil(part.top() * ratio)),
                    QPoint(std::floor((part.right() + 1) * ratio) - 1, std::floor((part.bottom() + 1) * ratio) - 1));
                // Only device pixels wholly inside the part count: at 1.5 a part from logical x 5
                // to 9 covers device 7.5 to 15, so ceil(7.5) = 8 to floor(15) - 1 = 14, leaving
                // out the half-covered pixel 7.
                int differing = 0;
                // Set only while differing is still zero before its increment, so it names the
                // first mismatch in row order.
                QPoint first;
                for (int y = inside.top(); y <= inside.bottom(); ++y)
                    for (int x = inside.left(); x <= inside.right(); ++x)
                        if (partial.pixel(x, y) != whole.pixel(x, y) && differing++ == 0)
                            first = { x, y };
                EXPECT_EQ(differing, 0) << "part " << part.x() << "," << part.y() << " " << part.width() << "x"
                                        << part.height() << " at scale " << ratio << ": first at device pixel "
                                        << first.x() << "," << first.y() << ", " << hex(pixel(partial, first))
                                        << " instead of " << hex(pixel(whole, first));
            }
        }
    }

    struct FaceCase {
        const char* face;
        const char* family;
    };

    class QtRuntimeFonts : public testing::TestWithParam<FaceCase> { };

    // Each face, asked for at 12 pt italic, must resolve through substitution to the listed
    // installed family.
    TEST_P(QtRuntimeFonts, FaceResolvesToItsInstalledSubstitute)
    {
        const windows::Font description { .face = GetParam().face, .size = windows::pt(12), .italic = true };
        const QFontInfo info(runtime::toQFont(description));
        EXPECT_EQ(familyOf(info), GetParam().family);
        EXPECT_TRUE(info.bold());
        EXPECT_TRUE(info.italic());
    }

    // The name generator keeps only letters and digits of the face, since gtest parameter names
    // allow nothing else: MS Sans Serif becomes MSSansSerif.
    INSTANTIATE_TEST_SUITE_P(EveryFaceTheWindowsName, QtRuntimeFonts,
        testing::Values(FaceCase { "MS SystemEx", "Loma" }, FaceCase { "Tahoma", "Loma" },
            FaceCase { "MS Sans Serif", "Loma" }, FaceCase { "Monotype Corsiva", "Z003" },
            FaceCase { "JasmineUPC", "Kinnari" }, FaceCase { "CordiaUPC", "Loma" },
            FaceCase { "Numskill", "URW Gothic" }),
        [](const testing::TestParamInfo<FaceCase>& info) {
            std::string name;
            for (const char* c = info.param.face; *c; ++c)
                if (std::isalnum(static_cast<unsigned char>(*c)))
                    name.push_back(*c);
            return name;
        });

    // QFontInfo reports the font actually matched, not the one requested; cmdPlain, the default
    // user interface font and the menu bar must all come out as Loma.
    TEST_F(QtRuntimeControls, WidgetsUseTheirDescribedFontOrTheUserInterfaceFont)
    {
        const QFontInfo element(widget("cmdFirst")->font());
        EXPECT_EQ(text(element.family()), "Loma");
        EXPECT_EQ(element.pixelSize(), 12) << "9 pt is 12 pixels";
        EXPECT_TRUE(element.bold());
        const QFontInfo box(widget("txtBox")->font());
        EXPECT_EQ(text(box.family()), "Loma");
        EXPECT_EQ(box.pixelSize(), 15) << "11.25 pt is 15 pixels";
        EXPECT_EQ(text(QFontInfo(widget("cmdPlain")->font()).family()), "Loma");
        EXPECT_EQ(text(QFontInfo(runtime::defaultUserInterfaceFont()).family()), "Loma");
        EXPECT_EQ(text(QFontInfo(window->menuBar()->font()).family()), "Loma");
    }

    // The tab order differs from the listing order, cmdSecond before cmdFirst. Five Tabs from
    // cmdSecond visit the other four and wrap back to it; Shift+Tab walks backwards.
    TEST_F(QtRuntimeControls, FocusStartsOnTheLowestTabIndexAndTabWrapsSkippingLabels)
    {
        std::vector<std::string> order;
        for (const QWidget* w : window->focusOrder())
            order.push_back(text(w->objectName()));
        EXPECT_THAT(order, ElementsAre("cmdSecond", "cmdFirst", "txtBox", "cmdPlain", "cmdInfo"));

        EXPECT_EQ(focusIn("Probe"), "cmdSecond");
        std::vector<std::string> visited;
        for (int i = 0; i < 5; ++i) {
            press("Probe", Qt::Key_Tab);
            visited.push_back(focusIn("Probe"));
        }
        EXPECT_THAT(visited, ElementsAre("cmdFirst", "txtBox", "cmdPlain", "cmdInfo", "cmdSecond"));
        press("Probe", Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusIn("Probe"), "cmdInfo");
        press("Probe", Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusIn("Probe"), "cmdPlain");
        EXPECT_TRUE(deliveredClicks().empty()) << "moving the focus clicks nothing";
    }

    // Parameterised by a Qt key code and built on the Probe fixture, so focus starts on cmdSecond.
    class QtRuntimeKeys : public QtRuntimeControls, public testing::WithParamInterface<int> { };

    TEST_P(QtRuntimeKeys, KeyClicksTheFocusedButton)
    {
        ASSERT_EQ(focusIn("Probe"), "cmdSecond");
        press("Probe", GetParam());
        EXPECT_THAT(deliveredClicks(), ElementsAre(DeliveredClick { "Probe", "cmdSecond", std::nullopt }));
    }

    // Readable test names for the three key codes; any value other than Space or Return is named
    // Enter.
    INSTANTIATE_TEST_SUITE_P(SpaceAndEnter, QtRuntimeKeys,
        testing::Values(Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter), [](const testing::TestParamInfo<int>& info) {
            return std::string(info.param == Qt::Key_Space ? "Space"
                    : info.param == Qt::Key_Return         ? "Return"
                                                           : "Enter");
        });

    class QtRuntimeEscape : public QtRuntimeControls, public testing::WithParamInterface<const char*> { };

    // The probe's cmdPlain carries the cancel flag; Esc clicks it no more
    // than any other button, and leaves the focus where it was.
    TEST_P(QtRuntimeEscape, EscClicksNoButtonWhereverTheFocusIs)
    {
        // Focus is moved directly rather than with Tab, and ASSERT_EQ checks it arrived, so a
        // later mismatch is Esc's doing.
        widget(GetParam())->setFocus();
        ASSERT_EQ(focusIn("Probe"), GetParam());
        press("Probe", Qt::Key_Escape);
        EXPECT_TRUE(deliveredClicks().empty());
        EXPECT_EQ(focusIn("Probe"), GetParam());
        // Esc closes no window either: Probe is still the only one loaded.
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Probe"));
    }

    INSTANTIATE_TEST_SUITE_P(FocusOnEachKind, QtRuntimeEscape, testing::Values("cmdFirst", "txtBox", "cmdPlain"));

    TEST_F(QtRuntimeControls, ClicksOnPaintedControlsDoNothing)
    {
        // Each point lies on a painted control; the check that no child covers it makes sure the
        // click reaches the surface itself.
        const std::pair<const char*, QPoint> painted[] = {
            { "label", probe::labelBack.center() },
            { "label without back colour", probe::labelPlain.center() },
            { "outline", probe::shape.topLeft() },
            { "line", QPoint(250, probe::lineFrom.y()) },
            { "image", probe::image.center() },
        };
        QWidget* surface = window->surface();
        for (const auto& [what, at] : painted) {
            EXPECT_EQ(surface->childAt(at), nullptr) << "a widget covers the " << what;
            QTest::mouseClick(surface, Qt::LeftButton, {}, at);
            settle();
        }
        EXPECT_TRUE(deliveredClicks().empty());
        EXPECT_EQ(rt().referencesHeld(), 0);
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Probe"));
    }

    TEST_F(QtRuntimeControls, MouseClickOnAButtonDeliversItsClick)
    {
        // Without a position, QTest::mouseClick clicks the widget's centre.
        QTest::mouseClick(widget("cmdInfo"), Qt::LeftButton);
        EXPECT_EQ(rt().referencesHeld(), 0);
        EXPECT_THAT(deliveredClicks(), ElementsAre(DeliveredClick { "Probe", "cmdInfo", std::nullopt }));
    }

    TEST_F(QtRuntimeControls, MenuShowsCaptionsWithAccessKeysAndDeliversIndexes)
    {
        const QList<QAction*> top = window->menuBar()->actions();
        // Two top-level items: &Tools with an access key and a drop-down, Pick with neither. The
        // ampersand stays in the action text and QKeySequence::mnemonic turns it into Alt plus the
        // letter.
        ASSERT_EQ(top.size(), 2);
        EXPECT_EQ(text(top[0]->text()), "&Tools");
        EXPECT_EQ(QKeySequence::mnemonic(top[0]->text()), QKeySequence(Qt::ALT | Qt::Key_T));
        EXPECT_EQ(text(top[1]->text()), "Pick");
        EXPECT_TRUE(QKeySequence::mnemonic(top[1]->text()).isEmpty());
        ASSERT_NE(top[0]->menu(), nullptr) << "an item with children opens a drop-down";
        EXPECT_EQ(top[1]->menu(), nullptr);
        const QList<QAction*> tools = top[0]->menu()->actions();
        ASSERT_EQ(tools.size(), 1);
        EXPECT_EQ(text(tools[0]->text()), "&Run");
        EXPECT_EQ(QKeySequence::mnemonic(tools[0]->text()), QKeySequence(Qt::ALT | Qt::Key_R));

        // mRun, a drop-down item, delivers no index, while mPick delivers probe::pickIndex.
        choose("Probe", "mRun");
        choose("Probe", "mPick");
        EXPECT_THAT(deliveredClicks(),
            ElementsAre(DeliveredClick { "Probe", "mRun", std::nullopt },
                DeliveredClick { "Probe", "mPick", probe::pickIndex }));
    }

    TEST_F(QtRuntimeControls, CustomCursorOnTheSurfacePlatformPointersOnButtonsAndTextBoxes)
    {
        // The surface carries a 32 by 32 bitmap cursor whose hot spot is the black tip at (0, 1),
        // under a transparent first row; buttons keep the platform arrow and the text box the
        // I-beam.
        const QCursor cursor = window->surface()->cursor();
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(0, 1));
        const QImage arrow = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(arrow.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(arrow.pixel(0, 0)), 0) << "row 0 is transparent";
        EXPECT_EQ(arrow.pixel(0, 1), qRgb(0, 0, 0)) << "the tip is black";
        EXPECT_EQ(arrow.pixel(1, 3), qRgb(255, 255, 255)) << "the inside shows white";
        EXPECT_EQ(qAlpha(arrow.pixel(20, 10)), 0) << "right of the arrow is transparent";
        for (const char* button : { "cmdFirst", "cmdSecond", "cmdPlain", "cmdInfo" })
            EXPECT_EQ(widget(button)->cursor().shape(), Qt::ArrowCursor) << button;
        EXPECT_EQ(widget("txtBox")->cursor().shape(), Qt::IBeamCursor);
    }

    TEST(Cursor, IsNoneAtARatioNoImageCanBeMadeFor)
    {
        // Drawn pixel by pixel into an image that was never made, it would
        // take hours, each pixel with a warning.
        EXPECT_FALSE(runtime::cursorOf({ &assets::arrowCursor }, 1e7).has_value());
        // Ratio 2 is checked beside it, so the empty result is tied to the ratio and not to the
        // cursor asset.
        EXPECT_TRUE(runtime::cursorOf({ &assets::arrowCursor }, 2).has_value());
    }

} // namespace
} // namespace zvtest
