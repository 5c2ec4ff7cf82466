#pragma once

// The display the toolkit is about to open, asked first whether it answers.
// The toolkit waits without end for a display server's first reply, so a
// socket that accepts and never answers, or one that speaks another
// protocol, would leave the program hanging with no window and no word; a
// Wayland compositor's answer also says whether it draws title bars; and
// what the X display says of its font resolution is checked with the
// environment's scaling settings (DisplaySettings.h).

#include "process/DisplaySettings.h"

#include <optional>
#include <string>

struct xcb_connection_t;

namespace runtime {

class DisplayProbe {
public:
    // How long a display server may take to answer a new connection.
    static constexpr unsigned patienceSeconds = 5;

    // Asks the displays the toolkit would try, in its order, until one that
    // it would use. An X display that has not answered the connection's
    // set-up within patienceSeconds ends the process at once with one line
    // on standard error and status 1.
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    // The line that says why the display cannot be used, when it cannot: it
    // does not answer, speaks another protocol, or its screen has too few
    // colours to draw the windows with.
    [[nodiscard]] const std::optional<std::string>& refusal() const { return m_refusal; }
    // The platform the toolkit is to use, as QT_QPA_PLATFORM names it
    // ("wayland", "wayland-egl", "xcb"...); empty when none answered.
    [[nodiscard]] const std::string& platform() const { return m_platform; }
    // Whether the Wayland compositor the toolkit is to use offers to draw
    // the windows' title bars itself (xdg-decoration).
    [[nodiscard]] bool compositorDecorates() const { return m_compositorDecorates; }
    // The X display's font resolution, when it gives one.
    [[nodiscard]] const std::optional<DisplayFontResolution>& fontResolution() const { return m_fontResolution; }

    // The connection to the X display that answered, until release(); null
    // when the toolkit is not to use X.
    [[nodiscard]] xcb_connection_t* connection() const { return m_connection; }

    // Lets the X connection go, once the toolkit holds its own: an X server
    // that no client holds resets itself when its last client goes, and
    // refuses connections while it does.
    void release();

private:
    enum class Answer { answered, notThere, refused };
    Answer askWayland();
    void askX();

    xcb_connection_t* m_connection = nullptr;
    std::optional<std::string> m_refusal;
    std::string m_platform;
    bool m_compositorDecorates = false;
    std::optional<DisplayFontResolution> m_fontResolution;
};

} // namespace runtime
