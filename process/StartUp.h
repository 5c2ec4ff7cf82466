#pragma once

// The program's start-up work, in one place.
//
// The worker reads fontconfig's configuration and Qt's list of faces, checks
// for missing faces, and connects to the session bus while the main thread
// starts the toolkit and builds the first window. It is kept because
// interleaved A/Bs (bench/ab: the program with it and without it, started in
// turn, Form1 fully drawn) show Form1 drawn sooner with it in every
// condition measured (a bare X server, a desktop session, a desktop's font
// set, a 3840x2160 screen at scale 2) on three kinds of two-core virtual
// machine. bench/FINDINGS.md ("Devices kept") holds the figures, which are
// kept there only, and the devices tried and left out.
//
// Not a device: before anything asks for the session bus, StartUp decides
// whether one is there to be found. With none, libdbus would start a bus of
// its own for the X display (when dbus-x11 is installed), which outlives the
// program; with one only the display announces, StartUp takes its address
// from the display, where libdbus would fork to ask.

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

struct xcb_connection_t;

namespace runtime {

// A connection to the X display, closed when it goes.
struct DisplayConnectionCloser {
    void operator()(xcb_connection_t*) const;
};
using DisplayConnection = std::unique_ptr<xcb_connection_t, DisplayConnectionCloser>;

struct NoThreads : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StartUp {
public:
    // Before the QApplication: settles the session bus, and starts reading
    // fontconfig's configuration. Throws NoThreads when no thread can be
    // started, as under a limit on the user's processes: the toolkit reads
    // the display's events on a thread of its own, and would hang without.
    StartUp();
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Ends the worker's use of Qt: the object withApplication() returns must
    // go before the QApplication does.
    class Helping {
    public:
        explicit Helping(StartUp& startUp)
            : m_startUp(startUp)
        {
        }
        ~Helping() { m_startUp.join(); }
        Helping(const Helping&) = delete;
        Helping& operator=(const Helping&) = delete;

    private:
        StartUp& m_startUp;
    };

    // Once the QApplication exists: the worker goes on to Qt's font list,
    // and the session bus. Returns once fontconfig's configuration is
    // loaded, so that the toolkit never loads it a second time.
    [[nodiscard]] Helping withApplication();

private:
    // The worker's work.
    static void prepare(std::promise<void> configured, std::future<void> applicationExists, bool bus);
    void join();

    // The connection that asked the display about its bus. An X server that
    // no client holds resets itself when its last client goes, and refuses
    // connections while it does: closing this one before the toolkit has
    // connected could leave the program without its display. It is closed
    // once the application exists.
    DisplayConnection m_displayProbe;
    std::promise<void> m_application;
    // Ready once fontconfig's configuration is loaded.
    std::future<void> m_configured;
    bool m_released = false;
    std::thread m_worker;
};

// Whether a session bus can be reached without starting one: an address in
// the environment, the user's bus in XDG_RUNTIME_DIR, or a bus already
// started for this X display, whose address, when the display gives it, goes
// to `displayAddress`. The connection that asked the display goes to
// `probe`, or is closed at once without one.
bool sessionBusExists(std::string* displayAddress = nullptr, DisplayConnection* probe = nullptr);

} // namespace runtime
