#pragma once

// Who draws the windows' title bars on a Wayland desktop. The compositors
// most desktops run (GNOME's, weston) draw none, and Qt 6.4 then draws its
// own only after asking its graphics integration whether it may, which
// starts EGL: the GL driver (Mesa, with LLVM on a machine without a GPU)
// loaded on the main thread as the first window is shown, a third of the
// program's start on such a desktop, although every window is drawn by the
// raster engine. So the program draws its title bars itself there
// (runtime/TitleBar.h) and tells the toolkit to draw none.
//
// Where the compositor offers to draw title bars (xdg-decoration: KDE's,
// sway), the toolkit is left to decide as before. Qt 6.4 leaves the choice
// to the compositor there (unset_mode), and a compositor may choose that the
// client draws them (river does unless told otherwise): told to draw none,
// the toolkit would then leave the windows with no title bar at all, and the
// program cannot learn which the compositor chose.

#include <cstdint>
#include <functional>
#include <string>

namespace runtime {

enum class TitleBars : std::uint8_t {
    // The toolkit decides, as it did before: the user chose through its
    // settings, the platform is not plain Wayland, or the compositor offers
    // to draw them.
    toolkit,
    // The program draws them.
    program,
};

// `lookUp` reads a variable (nullptr when unset); `platform` is the one the
// toolkit is to use (DisplayProbe::platform()). A user's own choice of the
// toolkit's title bar or graphics integration is kept.
[[nodiscard]] TitleBars chooseTitleBars(
    const std::function<const char*(const char*)>& lookUp, const std::string& platform, bool compositorDecorates);

// The variable that tells the toolkit to draw no title bar of its own, and
// the value that does.
inline constexpr const char* noToolkitTitleBars[2] = { "QT_WAYLAND_DISABLE_WINDOWDECORATION", "1" };

} // namespace runtime
