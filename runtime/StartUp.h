#pragma once

// The program's start-up work, in one place. Each device here is kept only
// while an interleaved A/B (bench/ab: the program with it and without it,
// started in turn, Form1 fully drawn) shows that it pays; the figures are the
// last such runs', on two kinds of two-core virtual machine, in four
// conditions: a bare X server, a desktop session, a desktop's font set (all
// 1280x1024), and a 3840x2160 screen at scale 2.
//
// - The heap grows ahead (Memory.h), and the worker faults it in while the
//   main thread starts the toolkit: 5.3-7.6 % sooner drawn at 1x, 3.2 % at
//   2x (200 rounds) where first-touched memory is costly; 2.2-6.7 % and 4.4 %
//   on a machine three times as fast (300 rounds).
// - The worker reads fontconfig's configuration and Qt's list of faces,
//   checks for missing faces, and connects to the session bus while the
//   first window is built: 2.7-4.0 % sooner at 1x, 1.6 % at 2x (300 rounds);
//   1.9-4.2 % and 1.3 % on the faster machine (900 rounds).
// - Each window's backing store is made and faulted in as the window is
//   mapped (prepareBackingStore): about 4 % sooner at 1x, no change at 2x
//   (100 rounds); 1.1-3.1 % and no change on the faster machine (900 rounds).
//
// Not a device: before anything asks for the session bus, StartUp decides
// whether one is there to be found. With none, libdbus would start a bus of
// its own for the X display (when dbus-x11 is installed), which outlives the
// program; with one only the display announces, StartUp takes its address
// from the display, where libdbus would fork to ask.

#include <functional>
#include <future>
#include <string>
#include <thread>

class QWidget;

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
// started for this X display, whose address, when the display gives it, goes
// to `displayAddress`.
bool sessionBusExists(std::string* displayAddress = nullptr);

// Makes a shown window's backing store at once, while the X server maps the
// window, and faults its pages in on a thread of its own while `meanwhile`
// runs on this one, so that the first paint neither waits for the image nor
// stops at each of its pages. On platforms other than X, which make their
// buffers as they paint, only runs `meanwhile`.
void prepareBackingStore(QWidget& window, const std::function<void()>& meanwhile);

} // namespace runtime
