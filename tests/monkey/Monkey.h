#pragma once

// The monkey: random user input sent through the real Qt runtime and the
// real windows, with the program's invariants checked after every event.

#include <QPoint>

#include <cstdint>
#include <string>

class QWidget;

namespace monkey {

struct Outcome {
    long eventsSent = 0;
    int programsStarted = 0;
    // Empty when every invariant held after every event; otherwise what broke,
    // after which event, and the events that led there.
    std::string failure;
};

// Sends `events` events, starting the program afresh whenever it ends before
// they are all sent. The same seed and count send the same events. With
// `trace`, every event is written to standard error before it is sent.
Outcome run(std::uint64_t seed, long events, bool trace);

// The last events sent, oldest first, one to a line: for the failure report
// and for a crash, which ends the process before run() can report.
std::string recentEvents();

// A left click on `target` at `at` that waits in the event queue until the
// program gets to it, as input does while the program is busy.
void queueClick(QWidget* target, QPoint at);

} // namespace monkey
