// Who draws the title bars on Wayland.
#include "process/TitleBars.h"

#include <string_view>

namespace runtime {

TitleBars chooseTitleBars(
    const std::function<const char*(const char*)>& lookUp, const std::string& platform, bool compositorDecorates)
{
    // "wayland-egl" and the like draw with GL, where EGL is started anyway.
    if (platform != "wayland")
        return TitleBars::toolkit;
    const auto set = [&](const char* name) {
        const char* value = lookUp(name);
        return value && *value;
    };
    // The user's choice of title bar (none, or a decoration plugin) and of
    // the graphics integration that decides whether the toolkit may draw one.
    for (const char* name :
        { "QT_WAYLAND_DISABLE_WINDOWDECORATION", "QT_WAYLAND_DECORATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION" })
        if (set(name))
            return TitleBars::toolkit;
    // Another shell than the desktop's xdg-shell has title bars of its own
    // kind, or none.
    if (const char* shell = lookUp("QT_WAYLAND_SHELL_INTEGRATION"); shell && *shell) {
        const std::string_view first = std::string_view(shell).substr(0, std::string_view(shell).find(';'));
        if (first != "xdg-shell")
            return TitleBars::toolkit;
    }
    return compositorDecorates ? TitleBars::toolkit : TitleBars::program;
}

} // namespace runtime
