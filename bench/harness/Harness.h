#pragma once

// The in-process measurements shared by the program's harness and the
// floor's: run the subject until its first window is completely painted, then
// either stop at once or switch windows N times, timing each switch up to the
// new window's first complete paint. Results are printed as key=value lines.
//
//   <harness> first-paint      stop right after the first complete paint
//   <harness> switch N         then N switches, each timed
//
// A widget's Paint event comes before its children are painted, but all of
// them are painted within the same event; a zero-time timer started on the
// Paint event therefore fires once the whole window is painted and flushed.

#include <QWidget>

namespace harness {

class Subject {
public:
    virtual ~Subject() = default;
    // Builds and shows the first window; returns the widget whose first Paint
    // event starts the window's painting.
    virtual QWidget* start() = 0;
    // Replaces the window shown by the other one; returns the widget to watch
    // in the new window.
    virtual QWidget* switchOver() = 0;
};

// Runs the harness with the application already created; returns the exit
// status. `first-paint` ends the process itself, without tearing down, so
// that an instruction count taken of the whole process ends at the paint.
int run(Subject&, int argc, char** argv);

} // namespace harness
