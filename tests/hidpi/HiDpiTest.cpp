// The windows at a device pixel ratio of 2: every control lies at twice its
// pixel geometry, the surface paints at full resolution and the custom
// cursor is scaled by whole pixels.

#include "app/Project.h"
#include "runtime/FormWindow.h"
#include "runtime/QtRuntime.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(HighDpi, ControlsLieAtTwiceTheirPixelGeometry)
{
    runtime::QtRuntime runtime(app::windowTable());
    runtime.setErrorReporter([](const std::string& message) { ADD_FAILURE() << message; });
    runtime.start();
    runtime::FormWindow* window = runtime.liveWindow("Form1");
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    ASSERT_DOUBLE_EQ(window->devicePixelRatio(), 2.0);

    const QImage picture = window->surface()->grab().toImage();
    EXPECT_EQ(picture.width(), 2 * 792);
    EXPECT_EQ(picture.height(), 2 * 573);
    const auto& controls = window->description().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* widget = window->widgetAt(i);
        if (!widget)
            continue;
        const windows::Control& c = controls[i];
        const QRect logical(c.left / 15, c.top / 15, c.width / 15, c.height / 15);
        EXPECT_EQ(widget->geometry(), logical) << c.name;
        // Just inside the two-pixel bevel, outside the focus mark, the face shows
        // its colour at twice the logical coordinates.
        if (c.kind == windows::Kind::CommandButton && c.backColour && !c.backColour->isSystem()) {
            const QPoint probe = 2 * (logical.topLeft() + QPoint(2, 2)) + QPoint(1, 1);
            const QColor seen = picture.pixelColor(probe);
            EXPECT_EQ(seen, QColor(c.backColour->red(), c.backColour->green(), c.backColour->blue()))
                << c.name << " at " << probe.x() << ", " << probe.y();
        }
    }
    // The title label's yellow fills its rectangle out to twice its far corner.
    EXPECT_EQ(picture.pixelColor(2 * (9495 / 15) - 2, 2 * (855 / 15) - 2), QColor(255, 255, 0));

    const QPixmap cursor = window->surface()->cursor().pixmap();
    EXPECT_EQ(cursor.size(), QSize(64, 64));
    EXPECT_DOUBLE_EQ(cursor.devicePixelRatio(), 2.0);
    EXPECT_EQ(window->surface()->cursor().hotSpot(), QPoint(0, 1));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
