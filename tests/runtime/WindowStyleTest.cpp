// The windows' style against plain Fusion: the overflow arrows it makes on
// first use must look exactly like the ones Fusion reads at once.

#include "runtime/Look.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One overflow-arrow request: which standard pixmap, the icon mode, the logical size in pixels and
// the device pixel ratio.
struct ArrowCase {
    QStyle::StandardPixmap which;
    QIcon::Mode mode;
    int size;
    qreal ratio;
};

// Builds each case's name, so a disabled vertical arrow of 10 at ratio 1.25 becomes
// VerticalDisabled10At125; scaling the ratio by 100 keeps a dot out of the name.
std::string caseName(const ::testing::TestParamInfo<ArrowCase>& info)
{
    const ArrowCase& c = info.param;
    return std::string(c.which == QStyle::SP_ToolBarHorizontalExtensionButton ? "Horizontal" : "Vertical")
        + (c.mode == QIcon::Normal ? "Normal" : "Disabled") + std::to_string(c.size) + "At"
        + std::to_string(static_cast<int>(c.ratio * 100));
}

class OverflowArrow : public ::testing::TestWithParam<ArrowCase> {
protected:
    // Each case builds its own pair of styles, owned and freed by the fixture.
    std::unique_ptr<QStyle> ours { runtime::makeWindowStyle() };
    std::unique_ptr<QStyle> fusion { QStyleFactory::create(QStringLiteral("Fusion")) };
};

QImage painted(const QIcon& icon, const ArrowCase& c)
{
    // Sized in device pixels and tagged with the ratio, so painting in logical coordinates covers
    // it; 13 at 1.5 gives 20 by 20 after rounding. The transparent fill leaves only the icon's
    // pixels to differ.
    QImage image(QSize(c.size, c.size) * c.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, c.size, c.size), Qt::AlignCenter, c.mode);
    return image;
}

TEST_P(OverflowArrow, LooksAsFusionsOwnInEveryUse)
{
    const ArrowCase& c = GetParam();
    // Both icons are compared along every route a widget might take: a pixmap request, painting
    // into an image, and the size queries.
    const QIcon mine = ours->standardIcon(c.which);
    const QIcon theirs = fusion->standardIcon(c.which);
    const QSize size(c.size, c.size);

    // Fusion must supply the arrow itself, or the comparisons below would pass between two empty
    // icons.
    ASSERT_FALSE(theirs.isNull());
    const QPixmap expected = theirs.pixmap(size, c.ratio, c.mode);
    const QPixmap got = mine.pixmap(size, c.ratio, c.mode);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.devicePixelRatio(), expected.devicePixelRatio());
    EXPECT_EQ(got.toImage(), expected.toImage());
    EXPECT_EQ(painted(mine, c), painted(theirs, c));
    EXPECT_EQ(mine.actualSize(size, c.mode), theirs.actualSize(size, c.mode));
    EXPECT_EQ(mine.availableSizes(c.mode), theirs.availableSizes(c.mode));
    EXPECT_FALSE(mine.isNull());
}

INSTANTIATE_TEST_SUITE_P(WindowStyle, OverflowArrow,
    ::testing::Values(ArrowCase { QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, 16, 1.0 },
        ArrowCase { QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, 12, 1.0 },
        ArrowCase { QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, 40, 1.0 },
        ArrowCase { QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Disabled, 16, 1.0 },
        ArrowCase { QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, 16, 2.0 },
        ArrowCase { QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, 13, 1.5 },
        ArrowCase { QStyle::SP_ToolBarVerticalExtensionButton, QIcon::Normal, 10, 1.0 },
        ArrowCase { QStyle::SP_ToolBarVerticalExtensionButton, QIcon::Disabled, 10, 1.25 }),
    caseName);

TEST(WindowStyle, OtherIconsAreFusionsOwn)
{
    const std::unique_ptr<QStyle> ours(runtime::makeWindowStyle());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // Icons other than the overflow arrows are compared at 16 pixels; streaming which names the
    // failing one by its enum number.
    for (const auto which : { QStyle::SP_TitleBarCloseButton, QStyle::SP_MessageBoxWarning, QStyle::SP_ArrowRight })
        EXPECT_EQ(ours->standardIcon(which).pixmap(16).toImage(), fusion->standardIcon(which).pixmap(16).toImage())
            << which;
}

// A menu bar too narrow for its menus shows its overflow button; drawn with
// the arrow made on first use, it matches one given Fusion's arrow outright.
TEST(WindowStyle, NarrowMenuBarDrawsItsOverflowArrow)
{
    // The bars below take the application's style, so this check makes sure mine is drawn by a
    // proxy style, not plain Fusion.
    ASSERT_NE(qobject_cast<QProxyStyle*>(QApplication::style()), nullptr) << "the tests run with the windows' style";
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // Both bars are built alike, six menus in 90 pixels, and made non-native so Qt draws them and
    // grab sees their pixels.
    auto makeBar = [] {
        auto bar = std::make_unique<QMenuBar>();
        for (const char* title : { "File", "Language", "About", "Window", "Help", "More" })
            bar->addMenu(QString::fromLatin1(title));
        bar->setNativeMenuBar(false);
        bar->resize(90, 30);
        bar->show();
        return bar;
    };
    const auto mine = makeBar();
    const auto theirs = makeBar();
    // QMenuBar's own overflow button carries this object name; only theirs gets Fusion's arrow set
    // by hand.
    auto* button = theirs->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(button, nullptr);
    button->setIcon(fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    // Lets both bars lay out and show their overflow buttons before the visibility check and the
    // grabs.
    QApplication::processEvents();

    ASSERT_TRUE(mine->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"))->isVisible());
    const QImage expected = theirs->grab().toImage();
    EXPECT_EQ(mine->grab().toImage(), expected);
    // The arrow itself is drawn: the button differs from an empty one.
    button->setIcon(QIcon());
    EXPECT_NE(theirs->grab().toImage(), expected);
}

} // namespace
