// The windows at the device pixel ratio ctest gives in QT_SCALE_FACTOR (2 when
// run by hand): every control lies at its pixel geometry, the surface paints
// at full resolution, bevels are whole device pixels of one width on all four
// sides, the custom cursor is sharp, of about the scaled size, with its hotspot
// on the arrow's tip, and a window larger than the screen keeps its title and
// menu bars on it.

#include "app/Project.h"
#include "process/Application.h"
#include "runtime/FormWindow.h"
#include "runtime/Look.h"
#include "runtime/QtRuntime.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace {

qreal scale() { return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(); }

// One logical pixel in whole device pixels.
int onePixel() { return std::max(1, static_cast<int>(std::lround(scale()))); }

class HighDpi : public testing::Test {
protected:
    void SetUp() override
    {
        m_runtime.setErrorReporter([](const std::string& message) { ADD_FAILURE() << message; });
        m_runtime.start();
        QApplication::processEvents();
    }

    runtime::QtRuntime m_runtime { app::windowTable() };
};

TEST_F(HighDpi, ControlsLieAtTheirPixelGeometryScaled)
{
    runtime::FormWindow* window = m_runtime.liveWindow("Form1");
    ASSERT_NE(window, nullptr);
    const qreal s = scale();
    ASSERT_DOUBLE_EQ(window->devicePixelRatio(), s);
    window->setFocus(); // no focus mark on the buttons
    QApplication::processEvents();

    const QImage picture = window->surface()->grab().toImage();
    EXPECT_NEAR(picture.width(), 792 * s, 1.0);
    EXPECT_NEAR(picture.height(), 573 * s, 1.0);
    const auto& controls = window->description().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* widget = window->widgetAt(i);
        if (!widget)
            continue;
        const windows::Control& c = controls[i];
        const QRect logical(c.left / 15, c.top / 15, c.width / 15, c.height / 15);
        EXPECT_EQ(widget->geometry(), logical) << c.name;
        // Just inside the two-pixel bevel the face shows its colour at the
        // scaled coordinates.
        if (c.kind == windows::Kind::CommandButton && c.backColour && !c.backColour->isSystem()) {
            const QPoint probe = (QPointF(logical.topLeft()) * s).toPoint() + QPoint(1, 1) * 2 * onePixel();
            const QColor seen = picture.pixelColor(probe);
            EXPECT_EQ(seen, QColor(c.backColour->red(), c.backColour->green(), c.backColour->blue()))
                << c.name << " at " << probe.x() << ", " << probe.y();
        }
    }
    // The title label's yellow fills its rectangle out to its far corner.
    const QPoint corner = (QPointF(9495 / 15, 855 / 15) * s).toPoint() - QPoint(2, 2);
    EXPECT_EQ(picture.pixelColor(corner), QColor(255, 255, 0));
}

// Counts the pixels of `colour` from `from` on in steps of `step`, after
// skipping up to two pixels of another colour where the edge rounds.
int runOf(const QImage& image, QPoint from, QPoint step, QColor colour)
{
    for (int skip = 0; skip < 3 && image.valid(from) && image.pixelColor(from) != colour; ++skip)
        from += step;
    int run = 0;
    for (; image.valid(from) && image.pixelColor(from) == colour; from += step)
        ++run;
    return run;
}

TEST_F(HighDpi, BevelsAreOneWidthOnAllFourSides)
{
    runtime::FormWindow* window = m_runtime.liveWindow("Form1");
    ASSERT_NE(window, nullptr);
    window->setFocus(); // no focus mark on the buttons
    QApplication::processEvents();
    // The whole window drawn as the backing store draws it: every child at
    // its scaled, possibly fractional, offset.
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    const qreal s = scale();
    const int expected = onePixel();
    const QColor white(255, 255, 255), black(0, 0, 0), light(223, 223, 223), grey(128, 128, 128);
    int checked = 0;
    for (const char* name : { "Command1", "Command33", "Command112", "Command114", "txt1", "txt4" }) {
        QWidget* widget = window->widgetNamed(name);
        ASSERT_NE(widget, nullptr) << name;
        const bool sunken = qobject_cast<QLineEdit*>(widget) != nullptr;
        // Raised: white outside and light inside at the top and left, black
        // and grey at the bottom and right; a text box is sunken the other way.
        const QColor outerTopLeft = sunken ? grey : white, innerTopLeft = sunken ? black : light;
        const QColor outerBottomRight = sunken ? white : black, innerBottomRight = sunken ? light : grey;
        const QRectF box(QPointF(widget->mapTo(window, QPoint(0, 0))) * s, QSizeF(widget->size()) * s);
        const int midX = static_cast<int>(box.center().x()), midY = static_cast<int>(box.center().y());
        const QPoint left(static_cast<int>(box.left()) - 1, midY),
            right(static_cast<int>(std::ceil(box.right())), midY);
        const QPoint top(midX, static_cast<int>(box.top()) - 1),
            bottom(midX, static_cast<int>(std::ceil(box.bottom())));
        int widths[8] = {
            runOf(shown, left, { 1, 0 }, outerTopLeft),
            runOf(shown, top, { 0, 1 }, outerTopLeft),
            runOf(shown, right, { -1, 0 }, outerBottomRight),
            runOf(shown, bottom, { 0, -1 }, outerBottomRight),
        };
        widths[4] = runOf(shown, left + QPoint(widths[0] + 1, 0), { 1, 0 }, innerTopLeft);
        widths[5] = runOf(shown, top + QPoint(0, widths[1] + 1), { 0, 1 }, innerTopLeft);
        widths[6] = runOf(shown, right - QPoint(widths[2] + 1, 0), { -1, 0 }, innerBottomRight);
        widths[7] = runOf(shown, bottom - QPoint(0, widths[3] + 1), { 0, -1 }, innerBottomRight);
        const char* sides[8] = { "outer left", "outer top", "outer right", "outer bottom", "inner left", "inner top",
            "inner right", "inner bottom" };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(widths[i], expected) << name << " " << sides[i];
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST_F(HighDpi, CursorIsSharpOfTheScaledSizeWithItsHotspotOnTheTip)
{
    runtime::FormWindow* window = m_runtime.liveWindow("Form1");
    ASSERT_NE(window, nullptr);
    const QCursor cursor = window->surface()->cursor();
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal s = scale();
    EXPECT_EQ(image.width(), std::lround(32 * s));
    EXPECT_EQ(image.height(), std::lround(32 * s));
    EXPECT_DOUBLE_EQ(cursor.pixmap().devicePixelRatio(), s);
    // Sharp: nothing but opaque black, opaque white and clear pixels.
    int blended = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const bool clear = qAlpha(p) == 0;
            const bool solid = qAlpha(p) == 255 && ((p & 0xFFFFFFu) == 0 || (p & 0xFFFFFFu) == 0xFFFFFFu);
            blended += !clear && !solid;
        }
    EXPECT_EQ(blended, 0);
    // The arrow's tip is its top-left outline pixel; the platform takes the
    // hotspot in the picture's own pixels.
    const QPoint hot = cursor.hotSpot();
    ASSERT_TRUE(image.valid(hot)) << hot.x() << "," << hot.y();
    EXPECT_EQ(hot.x(), 0);
    EXPECT_EQ(qAlpha(image.pixel(hot)), 255) << "the hotspot is not on the arrow";
    for (int y = 0; y < hot.y(); ++y)
        EXPECT_EQ(qAlpha(image.pixel(0, y)), 0) << "the arrow reaches above its hotspot at row " << y;
}

TEST_F(HighDpi, WindowsLargerThanTheScreenKeepTheirTitleAndMenuOnIt)
{
    m_runtime.deliverClick("Form1", "mAbout", 1);
    QApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* name : { "Form1", "About" }) {
        const runtime::FormWindow* window = m_runtime.liveWindow(name);
        ASSERT_NE(window, nullptr) << name;
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame.topLeft())) << name << " at " << frame.x() << "," << frame.y();
        // Where it fits, it is centred.
        if (frame.width() <= area.width()) {
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << name;
        }
        if (frame.height() <= area.height()) {
            EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << name;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    ::testing::InitGoogleTest(&argc, argv);
    // As the program itself starts.
    const runtime::Application application(argv[0]);
    return RUN_ALL_TESTS();
}
