// One channel for every line on standard error, which never waits on it.
#include "runtime/Diagnostics.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

namespace runtime {

namespace {
    constexpr std::string_view prefix = "zumo-vellacor: ";

    std::string counted(std::uint64_t n, std::string_view one, std::string_view many)
    {
        return std::to_string(n) + std::string(n == 1 ? one : many);
    }

    // A line with each run of digits and each quoted part made alike.
    std::string shapeOf(std::string_view line)
    {
        std::string shape;
        bool quoted = false;
        for (const char c : line) {
            if (c == '"') {
                quoted = !quoted;
                shape.push_back(c);
            } else if (quoted) {
                continue;
            } else if (c >= '0' && c <= '9') {
                if (shape.empty() || shape.back() != '#')
                    shape.push_back('#');
            } else {
                shape.push_back(c);
            }
        }
        return shape;
    }

    std::string repeatedLine(std::uint64_t repeats)
    {
        return std::string(prefix) + "the line above was repeated " + counted(repeats, " more time", " more times");
    }
}

bool DiagnosticChannel::writeNow(std::string_view line)
{
    // A pipe takes up to PIPE_BUF bytes in one piece once poll says it has
    // room; a terminal or a file always has room.
    std::string text(line.substr(0, PIPE_BUF - 1));
    text.push_back('\n');
    std::string_view rest = text;
    while (!rest.empty()) {
        pollfd ready { .fd = m_fd, .events = POLLOUT, .revents = 0 };
        const int polled = ::poll(&ready, 1, 0);
        if (polled < 0 && errno == EINTR)
            continue;
        // No room, or nobody reading at all (a write would raise SIGPIPE).
        if (polled != 1 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) || !(ready.revents & POLLOUT))
            return false;
        const ssize_t written = ::write(m_fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void DiagnosticChannel::say(std::string_view line)
{
    const std::lock_guard lock(m_lock);
    sayLocked(line);
}

void DiagnosticChannel::sayFirstOfShape(std::string_view line)
{
    const std::lock_guard lock(m_lock);
    const std::string key = shapeOf(line);
    if (const auto found = m_shapes.find(key); found != m_shapes.end()) {
        ++found->second.leftOut;
        return;
    }
    if (m_shapes.size() < shapesKept)
        m_shapes.emplace(key, Shape { .first = std::string(line), .leftOut = 0 });
    sayLocked(line);
}

void DiagnosticChannel::sayLocked(std::string_view line)
{
    if (!m_last.empty() && line == m_last) {
        ++m_repeats;
        return;
    }
    if (m_repeats > 0) {
        if (!writeNow(repeatedLine(m_repeats)))
            ++m_dropped;
        m_repeats = 0;
    }
    if (m_dropped > 0
        && writeNow(
            std::string(prefix) + counted(m_dropped, " line", " lines") + " of diagnostics could not be written"))
        m_dropped = 0;
    if (!writeNow(line))
        ++m_dropped;
    m_last.assign(line);
}

void DiagnosticChannel::flushRepeats()
{
    const std::lock_guard lock(m_lock);
    flushRepeatsLocked();
    for (auto& [key, shape] : m_shapes) {
        if (shape.leftOut == 0)
            continue;
        sayLocked(std::string(prefix) + counted(shape.leftOut, " more line", " more lines") + " like \"" + shape.first
            + "\" left out");
        shape.leftOut = 0;
    }
    flushRepeatsLocked();
}

void DiagnosticChannel::flushRepeatsLocked()
{
    if (m_repeats == 0)
        return;
    if (!writeNow(repeatedLine(m_repeats)))
        ++m_dropped;
    m_repeats = 0;
    m_last.clear();
}

void DiagnosticChannel::sayWhatIsWrittenDuring(int fd, const std::function<void()>& work)
{
    // A file in memory, not a pipe: a writer never waits on it.
    const int held = ::memfd_create("zumo-vellacor-messages", MFD_CLOEXEC);
    const int saved = held >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved < 0 || ::dup2(held, fd) < 0) {
        if (saved >= 0)
            ::close(saved);
        if (held >= 0)
            ::close(held);
        work();
        return;
    }
    // Meanwhile this channel's own lines go where `fd` went before: one said
    // just before the process ends must not stay behind in memory.
    bool redirected = false;
    {
        const std::lock_guard lock(m_lock);
        redirected = m_fd == fd;
        if (redirected)
            m_fd = saved;
    }
    work();
    ::dup2(saved, fd);
    if (redirected) {
        const std::lock_guard lock(m_lock);
        m_fd = fd;
    }
    ::close(saved);
    // Bounded, as a pipe would have bounded it.
    constexpr std::size_t mostRead = 1 << 20;
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    off_t at = 0;
    while (text.size() < mostRead && (got = ::pread(held, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    ::close(held);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        say(line);
    }
}

std::uint64_t DiagnosticChannel::dropped() const
{
    const std::lock_guard lock(m_lock);
    return m_dropped;
}

DiagnosticChannel& standardError()
{
    // Never destroyed: the toolkit may still speak while static objects go.
    static auto* const channel = new DiagnosticChannel(STDERR_FILENO);
    return *channel;
}

void sayOnStandardError(std::string_view text) { standardError().say(std::string(prefix) + std::string(text)); }

} // namespace runtime
