#pragma once

// What both probes do alike: a monotonic clock, an X error handler that lets
// windows vanish while they are looked at, the WM_CLASS test, and starting
// and ending the program looked at.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace probe {

inline double nowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Windows come and go while we look; a vanished one must not end the probe.
inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Whether the window's WM_CLASS name or class is `wanted` (any window when
// nothing is wanted).
inline bool classMatches(Display* d, Window w, const std::string& wanted)
{
    if (wanted.empty())
        return true;
    XClassHint hint {};
    if (!XGetClassHint(d, w, &hint))
        return false;
    const bool match = (hint.res_name && wanted == hint.res_name) || (hint.res_class && wanted == hint.res_class);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

// Forks and execs the program; -1 when it cannot fork. `name` prefixes the
// messages.
inline pid_t startProgram(const char* name, char** program)
{
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "%s: fork: ", name);
        std::perror(nullptr);
    } else if (child == 0) {
        execvp(program[0], program);
        std::fprintf(stderr, "%s: exec: ", name);
        std::perror(nullptr);
        _exit(127);
    }
    return child;
}

// Ends a program that is still running and waits for it.
inline void endProgram(pid_t child, bool exited)
{
    if (exited)
        return;
    int status = 0;
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
}

} // namespace probe
