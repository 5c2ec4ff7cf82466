// render-windows [DIRECTORY] [SCALE] [title-bars]: writes a PNG picture of
// each window of the program (Form1, Form1 with Fe selected, About, Form2,
// Form3) into DIRECTORY, docs/pictures by default, as a user sees them. SCALE
// is the device pixel ratio; with title-bars the windows carry the title bar
// the program draws on a desktop that draws none.

#include "app/Project.h"
#include "process/Application.h"
#include "runtime/FormWindow.h"
#include "runtime/Look.h"
#include "runtime/QtRuntime.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Starts the project on Qt's offscreen platform, drives it through Form1,
// Form1 with Fe selected, About, Form2 and Form3, and writes one PNG file for
// each into `directory`.
int renderWindows(const char* programName, std::span<const windows::WindowClass* const> table,
    const std::string& directory, double scale, bool titleBars)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (scale != 1.0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    const runtime::Application application(programName);
    QDir().mkpath(QString::fromStdString(directory));

    runtime::QtRuntime runtime(table);
    runtime.setErrorReporter([](const std::string&) {});
    if (titleBars)
        runtime.drawTitleBars();
    runtime.start();
    int failures = 0;
    auto save = [&](const char* window, const char* file) {
        QApplication::processEvents();
        runtime::FormWindow* live = runtime.liveWindow(window);
        const QString path = QString::fromStdString(directory) + QLatin1Char('/') + QLatin1String(file);
        if (!live || !live->grab().save(path)) {
            std::fprintf(stderr, "render-windows: could not write %s\n", qPrintable(path));
            ++failures;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    };
    save("Form1", "Form1.png");
    runtime.deliverClick("Form1", "Command33", std::nullopt);
    save("Form1", "Form1-Fe.png");
    runtime.deliverClick("Form1", "mAbout", 1);
    save("About", "About.png");
    runtime.deliverClick("Form1", "Command114", std::nullopt);
    save("Form2", "Form2.png");
    runtime.deliverClick("Form2", "mAbout", std::nullopt);
    save("Form3", "Form3.png");
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string directory = argc > 1 ? argv[1] : "docs/pictures";
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    const bool titleBars = argc > 3 && std::string(argv[3]) == "title-bars";
    return renderWindows(argv[0], app::windowTable(), directory, scale > 0 ? scale : 1.0, titleBars);
}
