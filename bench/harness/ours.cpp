// bench-ours: the harness around the program's own start-up code: the same
// application set-up as runtime::run, the project's window table and the
// Qt runtime; a switch is a click on "Thai" in Form1 or "English" in Form2.
//
//   bench-ours first-paint | switch N [--proto-paint]
//   bench-ours proto-check [DIRECTORY]
//
// --proto-paint paints the element buttons with the prototype of
// bench/proto/FastPaint.h; proto-check renders Form1 and Form2 both ways and
// counts the pixels that differ (saving both pictures into DIRECTORY if given).

#include "Harness.h"

#include "app/Project.h"
#include "proto/FastPaint.h"
#include "runtime/FormWindow.h"
#include "runtime/QtRuntime.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The two main windows the switch goes between.
constexpr std::string_view form1 = "Form1";
constexpr std::string_view form2 = "Form2";

class Ours final : public harness::Subject {
public:
    explicit Ours(bool fastPaint)
        : m_runtime(app::windowTable())
        , m_fastPaint(fastPaint)
    {
        // A handler's failure would stop the measurement; say so and stop.
        m_runtime.setErrorReporter([](const std::string& message) {
            std::fprintf(stderr, "bench-ours: %s\n", message.c_str());
            std::exit(1);
        });
    }

    QWidget* start() override
    {
        m_runtime.start();
        return surfaceOf("Form1");
    }

    QWidget* switchOver() override
    {
        if (m_shown == form1) {
            m_runtime.deliverClick(form1, "Command114", std::nullopt);
            m_shown = form2;
            return surfaceOf("Form2");
        }
        m_runtime.deliverClick(form2, "Command115", std::nullopt);
        m_shown = form1;
        return surfaceOf("Form1");
    }

    [[nodiscard]] runtime::QtRuntime& runtime() { return m_runtime; }

private:
    QWidget* surfaceOf(const char* kind) const
    {
        runtime::FormWindow* window = m_runtime.liveWindow(kind);
        if (window && m_fastPaint)
            proto::useFastButtonPaint(window);
        return window ? window->surface() : nullptr;
    }

    runtime::QtRuntime m_runtime;
    bool m_fastPaint;
    std::string_view m_shown = form1;
};

bool hasFlag(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    return false;
}

// The number of pixels in which the window looks different when painted with
// the prototype.
long differingPixels(runtime::FormWindow* window, const char* saveTo)
{
    const QImage before = window->grab().toImage();
    proto::useFastButtonPaint(window);
    const QImage after = window->grab().toImage();
    if (saveTo) {
        const QString stem = QString::fromUtf8(saveTo) + QLatin1Char('/') + window->objectName();
        before.save(stem + QStringLiteral("-runtime.png"));
        after.save(stem + QStringLiteral("-prototype.png"));
    }
    if (before.size() != after.size())
        return -1;
    long differing = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++differing;
    return differing;
}

int protoCheck(Ours& ours, const char* saveTo)
{
    ours.start();
    QApplication::processEvents();
    runtime::FormWindow* form1Window = ours.runtime().liveWindow("Form1");
    const long form1Differing = form1Window ? differingPixels(form1Window, saveTo) : -1;
    ours.runtime().deliverClick(form1, "Command114", std::nullopt);
    QApplication::processEvents();
    runtime::FormWindow* form2Window = ours.runtime().liveWindow("Form2");
    const long form2Differing = form2Window ? differingPixels(form2Window, saveTo) : -1;
    std::printf("form1_differing_pixels=%ld\nform2_differing_pixels=%ld\n", form1Differing, form2Differing);
    std::fflush(stdout);
    // The runtime's windows go with the process; no tear-down is measured here.
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zumo-vellacor"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.3"));
    QApplication::setOrganizationName(QStringLiteral("Pell Studio"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    Ours ours(hasFlag(argc, argv, "--proto-paint"));
    if (argc > 1 && std::strcmp(argv[1], "proto-check") == 0)
        return protoCheck(ours, argc > 2 ? argv[2] : nullptr);
    return harness::run(ours, argc, argv);
}
