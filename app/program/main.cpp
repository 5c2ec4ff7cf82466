// The program: answers --help and --version, refuses every other argument,
// and hands the project's window table to the forms runtime.

#include "app/Project.h"
#include "process/Application.h"

#include <cstdio>
#include <string_view>

namespace {

// The form help2man turns into a manual page: a usage line, a sentence on
// what the program does, the options, and where the display comes from.
constexpr const char* usage = "Usage: zumo-vellacor [OPTION]\n"
                              "Show the periodic table of the elements in English and Thai.\n"
                              "\n"
                              "  --help       display this help and exit\n"
                              "  --version    output version information and exit\n"
                              "\n"
                              "The windows open on the X display named by the DISPLAY environment\n"
                              "variable; QT_QPA_PLATFORM chooses another windowing platform, such as\n"
                              "wayland (with WAYLAND_DISPLAY).\n";

constexpr const char* version = "Zumo Vellacor " ZV_VERSION_TEXT "\n";

} // namespace

int main(int argc, char** argv)
{
    // The windows take no command line: none of it reaches the toolkit, whose
    // own options would change how the windows look (-reverse, -geometry).
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::fputs(version, stdout);
            return 0;
        }
        std::fprintf(stderr, "zumo-vellacor: unknown argument '%s'\n", argv[i]);
        std::fputs("Try 'zumo-vellacor --help' for more information.\n", stderr);
        return 2;
    }
    return runtime::run(argc > 0 ? argv[0] : "zumo-vellacor", app::windowTable());
}
