/*
 * Renders a fixed walk through the program's windows to PNG files without a screen. The platform
 * and scale go into the environment before the QApplication is made, since Qt reads them as it
 * starts. Each click names the window by its place in the table, and each save names it by kind. A
 * window that is not live, or a file that cannot be written, is counted and reported on standard
 * error. Any such failure makes the result EXIT_FAILURE.
 */
#include "runtime/Snapshot.h"

#include "runtime/FormWindow.h"
#include "runtime/QtRuntime.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace runtime {

int renderWindows(int& argc, char** argv, std::span<const windows::WindowClass* const> table,
    const std::string& directory, double scale)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (scale != 1.0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QDir().mkpath(QString::fromStdString(directory));

    QtRuntime runtime(table);
    // An unhandled error then shows no message box.
    runtime.setErrorReporter([](const std::string&) { });
    runtime.start();
    int failures = 0;
    auto save = [&](const char* window, const char* file) {
        // Events queued by the last click run first, so the grab shows their result.
        QApplication::processEvents();
        FormWindow* live = runtime.liveWindow(window);
        const QString path = QString::fromStdString(directory) + QLatin1Char('/') + QLatin1String(file);
        if (!live || !live->grab().save(path)) {
            std::fprintf(stderr, "render-windows: could not write %s\n", qPrintable(path));
            ++failures;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    };
    save("Form1", "Form1.png");
    runtime.deliverClick(0, "Command33", std::nullopt);
    save("Form1", "Form1-Fe.png");
    runtime.deliverClick(0, "mAbout", 1);
    save("About", "About.png");
    runtime.deliverClick(0, "Command114", std::nullopt);
    save("Form2", "Form2.png");
    runtime.deliverClick(2, "mAbout", std::nullopt);
    save("Form3", "Form3.png");
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace runtime
