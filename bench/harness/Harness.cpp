#include "Harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <valgrind/callgrind.h>
#include <valgrind/memcheck.h>
#include <vector>

namespace harness {

namespace {

    // Calls `then` once, from the event loop, after the watched widget's first
    // Paint event has been handled together with the rest of its window.
    class FirstPaint final : public QObject {
    public:
        FirstPaint(QWidget* widget, std::function<void()> then)
            : QObject(widget)
            , m_then(std::move(then))
        {
            widget->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !m_seen) {
                m_seen = true;
                watched->removeEventFilter(this);
                QTimer::singleShot(0, qApp, m_then);
            }
            return false;
        }

    private:
        std::function<void()> m_then;
        bool m_seen = false;
    };

    // The kernel's accounting of the process's memory, with the resident set
    // split into anonymous pages (heaps, caches, the window's back buffer)
    // and file pages (libraries and font files mapped in), and what the
    // program holds on the heap: a resident set that climbs while the heap in
    // use stays level is fragmentation, not memory kept.
    struct Memory {
        long hwmKiB = -1;
        long rssKiB = -1;
        long anonKiB = -1;
        long fileKiB = -1;
        long heapKiB = -1;
    };

    Memory memory()
    {
        Memory m;
        std::ifstream status("/proc/self/status");
        std::string line;
        auto field = [&line](const char* name, long& into) {
            const std::string prefix = std::string(name) + ':';
            if (line.rfind(prefix, 0) == 0)
                into = std::atol(line.c_str() + prefix.size());
        };
        while (std::getline(status, line)) {
            field("VmHWM", m.hwmKiB);
            field("VmRSS", m.rssKiB);
            field("RssAnon", m.anonKiB);
            field("RssFile", m.fileKiB);
        }
        m.heapKiB = static_cast<long>(mallinfo2().uordblks / 1024);
        return m;
    }

    void printMemory(const char* when, const Memory& m)
    {
        std::printf("%s_vmhwm_kib=%ld\n%s_vmrss_kib=%ld\n%s_rssanon_kib=%ld\n%s_rssfile_kib=%ld\n%s_heap_kib=%ld\n",
            when, m.hwmKiB, when, m.rssKiB, when, m.anonKiB, when, m.fileKiB, when, m.heapKiB);
    }

    double quantile(const std::vector<double>& sorted, double q)
    {
        if (sorted.empty())
            return 0;
        const double at = q * static_cast<double>(sorted.size() - 1);
        const auto low = static_cast<std::size_t>(at);
        const std::size_t high = std::min(low + 1, sorted.size() - 1);
        return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
    }

    struct Switching {
        Subject& subject;
        int remaining;
        QElapsedTimer clock {};
        std::vector<double> timesMs {};
        // Memory after 2, 4, 8 ... switches: whether it levels off or keeps
        // climbing once both windows have been shown.
        std::vector<std::pair<std::size_t, Memory>> trace {};

        void next()
        {
            if (clock.isValid()) {
                timesMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                const std::size_t done = timesMs.size();
                // Under callgrind, the switches after the first round trip
                // (both windows shown once) get an instruction count of their
                // own, dumped when they are over; nothing happens otherwise.
                if (done == 2)
                    CALLGRIND_ZERO_STATS;
                if (done >= 2 && (done & (done - 1)) == 0) {
                    trace.emplace_back(done, memory());
                    // Under memcheck, what the heap gained since the last
                    // point, by allocation stack: where memory kept over
                    // switches comes from. Nothing happens otherwise.
                    if (done == 32)
                        VALGRIND_DO_LEAK_CHECK;
                    else if (done > 32)
                        VALGRIND_DO_ADDED_LEAK_CHECK;
                }
            }
            if (remaining-- == 0) {
                QCoreApplication::exit(0);
                return;
            }
            clock.start();
            QWidget* watched = subject.switchOver();
            if (!watched) {
                std::fprintf(stderr, "harness: the switch showed no window\n");
                QCoreApplication::exit(1);
                return;
            }
            new FirstPaint(watched, [this] { next(); });
        }
    };

} // namespace

int run(Subject& subject, int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "first-paint";
    const int switches = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode != "first-paint" && !(mode == "switch" && switches > 0)) {
        std::fprintf(stderr, "usage: %s first-paint | switch N\n", argv[0]);
        return 2;
    }

    QElapsedTimer sinceStart;
    sinceStart.start();
    Switching switching { subject, switches };
    QWidget* first = subject.start();
    if (!first) {
        std::fprintf(stderr, "harness: no first window\n");
        return 1;
    }
    new FirstPaint(first, [&] {
        std::printf("first_paint_ms=%.3f\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
        printMemory("start", memory());
        if (mode == "first-paint") {
            std::fflush(stdout);
            // No teardown: the process is measured up to this point only.
            _exit(0);
        }
        switching.next();
    });
    const int status = QApplication::exec();
    CALLGRIND_DUMP_STATS_AT("switches");
    if (status != 0)
        return status;

    std::vector<double> t = switching.timesMs;
    std::sort(t.begin(), t.end());
    std::printf("switch_count=%zu\n", t.size());
    std::printf("switch_median_ms=%.3f\nswitch_q1_ms=%.3f\nswitch_q3_ms=%.3f\n", quantile(t, 0.5), quantile(t, 0.25),
        quantile(t, 0.75));
    std::printf("switch_min_ms=%.3f\nswitch_max_ms=%.3f\n", t.empty() ? 0 : t.front(), t.empty() ? 0 : t.back());
    std::printf("switch_times_ms=");
    for (std::size_t i = 0; i < switching.timesMs.size(); ++i)
        std::printf("%s%.3f", i ? "," : "", switching.timesMs[i]);
    std::printf("\n");
    // Windows closed by the last switch are deleted by now, and what follows
    // a deletion has run; let the allocator settle before the resident set is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    const Memory end = memory();
    printMemory("end", end);
    for (const auto& [done, m] : switching.trace)
        if (done == 2)
            printMemory("roundtrip", m);
    std::printf("rss_trace_kib=");
    for (const auto& [done, m] : switching.trace)
        if (done != t.size())
            std::printf("%zu:%ld,", done, m.rssKiB);
    std::printf("%zu:%ld\n", t.size(), end.rssKiB);
    std::printf("heap_trace_kib=");
    for (const auto& [done, m] : switching.trace)
        if (done != t.size())
            std::printf("%zu:%ld,", done, m.heapKiB);
    std::printf("%zu:%ld\n", t.size(), end.heapKiB);
    std::fflush(stdout);
    return 0;
}

} // namespace harness
