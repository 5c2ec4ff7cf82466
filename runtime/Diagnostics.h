#pragma once

// What the program and the toolkit say on standard error. A line goes out
// only when the descriptor can take it at once, so a reader that stopped
// reading costs lines, never the program's progress; a line said again right
// after itself is counted instead of repeated.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace runtime {

class DiagnosticChannel {
public:
    explicit DiagnosticChannel(int fd)
        : m_fd(fd)
    {
    }
    DiagnosticChannel(const DiagnosticChannel&) = delete;
    DiagnosticChannel& operator=(const DiagnosticChannel&) = delete;

    // One line, without its newline; longer than a pipe takes at once, it is
    // cut. Safe from any thread, not from a signal handler.
    void say(std::string_view line);
    // A line of the toolkit's warnings, said when it is the first of its
    // shape (its text but for numbers and quoted parts) and counted after
    // that: a peer that sends the windows message after message the toolkit
    // warns about, each with other numbers, costs a few lines, not a flood.
    void sayFirstOfShape(std::string_view line);
    // Says how often the last line was repeated, if it was, and how many
    // lines of each shape were left out.
    void flushRepeats();

    // What is written straight to `fd` (libraries below the toolkit write
    // their messages to standard error themselves) while `work` runs is said
    // line by line through this channel afterwards, so that a message
    // written once for each font folder is said once with a count. This
    // channel's own lines meanwhile go out at once.
    void sayWhatIsWrittenDuring(int fd, const std::function<void()>& work);

    // Lines that could not be written, since the last time that was said.
    [[nodiscard]] std::uint64_t dropped() const;

private:
    bool writeNow(std::string_view line);
    void sayLocked(std::string_view line);
    void flushRepeatsLocked();

    struct Shape {
        std::string first;
        std::uint64_t leftOut = 0;
    };

    int m_fd;
    mutable std::mutex m_lock;
    std::string m_last;
    std::uint64_t m_repeats = 0;
    std::uint64_t m_dropped = 0;
    // Bounded: past it, lines of new shapes are said as they come.
    static constexpr std::size_t shapesKept = 256;
    std::map<std::string, Shape> m_shapes;
};

// The channel to the process's standard error.
DiagnosticChannel& standardError();

// The program's own messages: "zumo-vellacor: " and the text.
void sayOnStandardError(std::string_view text);

} // namespace runtime
