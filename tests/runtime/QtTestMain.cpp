// The entry point of the widget tests: one QApplication for the whole
// executable, created after GoogleTest has taken its own arguments.

#include "runtime/Look.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The widget tests render into memory on Qt's offscreen platform, so they
    // need no display and give the same pixels on every machine. The platform
    // is forced here as well as in ctest's environment so that running the
    // executable by hand, and the test discovery at build time, behave alike.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // The program runs with its own style (runtime::run); the tests look at
    // the same widgets.
    QApplication::setStyle(runtime::makeWindowStyle());
    return RUN_ALL_TESTS();
}
