#pragma once

// Start-up work that need not wait for the main thread. Reading fontconfig's
// configuration and Qt's list of installed faces, and connecting to the
// session bus, take as long as building the first window; a worker does them
// beside it, so the window waits only for what is still left when it first
// needs a font or the bus. It first faults in the heap both threads are about
// to fill (see Memory.h).
//
// Also decides, before anything asks for the session bus, whether one is
// there to be found: with none, libdbus would start a bus of its own for the
// X display (when dbus-x11 is installed), which costs start-up time and
// outlives the program.

#include <future>
#include <thread>

namespace runtime {

class StartUp {
public:
    // Before the QApplication: settles the session bus, has the heap grow
    // ahead, and starts reading fontconfig's configuration.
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
    // and the session bus.
    [[nodiscard]] Helping withApplication();

private:
    void join();

    std::promise<void> m_application;
    bool m_released = false;
    std::thread m_worker;
};

// Whether a session bus can be reached without starting one: an address in
// the environment, the user's bus in XDG_RUNTIME_DIR, or a bus already
// started for this X display.
bool sessionBusExists();

} // namespace runtime
