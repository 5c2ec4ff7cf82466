// bench-ours: the harness around the program's own start-up code: the
// program's runtime::Application, the project's window table and the
// Qt runtime; a switch is a click on "Thai" in Form1 or "English" in Form2.
//
//   bench-ours first-paint | switch N

#include "Harness.h"

#include "app/Project.h"
#include "process/Application.h"
#include "runtime/FormWindow.h"
#include "runtime/QtRuntime.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The two main windows the switch goes between.
constexpr std::string_view form1 = "Form1";
constexpr std::string_view form2 = "Form2";

class Ours final : public harness::Subject {
public:
    Ours()
        : m_runtime(app::windowTable())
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

private:
    QWidget* surfaceOf(const char* kind) const
    {
        runtime::FormWindow* window = m_runtime.liveWindow(kind);
        return window ? window->surface() : nullptr;
    }

    runtime::QtRuntime m_runtime;
    std::string_view m_shown = form1;
};

} // namespace

int main(int argc, char** argv)
{
    const runtime::Application application(argc > 0 ? argv[0] : "bench-ours");
    Ours ours;
    return harness::run(ours, argc, argv);
}
