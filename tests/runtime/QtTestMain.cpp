// The entry point of the widget tests: one QApplication for the whole
// executable, created after GoogleTest has taken its own arguments.

#include "process/Application.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The widget tests render into memory on Qt's offscreen platform, so they
    // need no display and give the same pixels on every machine. The platform
    // is forced here as well as in ctest's environment so that running the
    // executable by hand, and the test discovery at build time, behave alike.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // The program's own start-up: the tests look at the windows it makes.
    const runtime::Application application(argv[0]);
    return RUN_ALL_TESTS();
}
