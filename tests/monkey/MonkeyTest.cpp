// Random user input through the whole program on the offscreen platform.
//
//   ZV_MONKEY_SEED    replay one run with this seed (decimal or 0x hex), or
//                     "random" for runs with fresh seeds
//   ZV_MONKEY_EVENTS  events in all (100000 unless set), split over the runs;
//                     a replay sends them all in its one run
//   ZV_MONKEY_TRACE   1 writes every event to standard error as it is sent

#include "Monkey.h"

#include "process/Application.h"
#include "runtime/QtRuntime.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Four runs of a quarter each, so that ctest can spread them over the cores.
constexpr int runs = 4;
constexpr std::uint64_t defaultSeed = 0x5A6E1100;
constexpr long defaultEvents = 100000;

// The seed of the run in progress, for the crash report.
std::uint64_t currentSeed = 0;

struct Settings {
    std::optional<std::uint64_t> seed; // one run with this seed
    bool randomSeeds = false;
    long events = defaultEvents;
    bool trace = false;
};

Settings settings()
{
    Settings s;
    if (const char* seed = std::getenv("ZV_MONKEY_SEED"); seed && *seed) {
        if (std::string(seed) == "random")
            s.randomSeeds = true;
        else
            s.seed = std::strtoull(seed, nullptr, 0);
    }
    if (const char* events = std::getenv("ZV_MONKEY_EVENTS"); events && *events)
        s.events = std::strtol(events, nullptr, 0);
    if (const char* trace = std::getenv("ZV_MONKEY_TRACE"))
        s.trace = std::string(trace) == "1";
    return s;
}

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// A crash ends the process before a run can report, so the events that led
// to it are written from the crash path itself.
void reportCrash()
{
    const std::string events = monkey::recentEvents();
    std::fprintf(stderr,
        "monkey: crashed in the run with seed 0x%llX; replay with ZV_MONKEY_SEED=0x%llX and ZV_MONKEY_EVENTS "
        "set to "
        "the last event's number. The last events were:\n%s",
        static_cast<unsigned long long>(currentSeed), static_cast<unsigned long long>(currentSeed), events.c_str());
}

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void onFatalSignal(int signal)
{
    reportCrash();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

void installCrashReport()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(reportCrash);
#else
    for (int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        std::signal(signal, onFatalSignal);
#endif
}

class MonkeyRun : public testing::TestWithParam<int> { };

TEST_P(MonkeyRun, KeepsEveryInvariant)
{
    const Settings s = settings();
    const int run = GetParam();
    if (s.seed && run != 0)
        GTEST_SKIP() << "replaying one seed in run 0";
    const std::uint64_t seed = s.seed ? *s.seed
        : s.randomSeeds               ? std::random_device {}() | (std::uint64_t { std::random_device {}() } << 32)
                                      : defaultSeed + static_cast<std::uint64_t>(run);
    const long events = s.seed ? s.events : s.events / runs + (run < s.events % runs ? 1 : 0);

    currentSeed = seed;
    // Standard error is unbuffered: the seed is out before any crash.
    std::fprintf(stderr, "monkey run %d: seed %s, %ld events\n", run, hex(seed).c_str(), events);
    const monkey::Outcome outcome = monkey::run(seed, events, s.trace);
    std::fprintf(stderr, "monkey run %d: %ld events sent, program starts: %d\n", run, outcome.eventsSent,
        outcome.programsStarted);

    EXPECT_TRUE(outcome.failure.empty()) << "seed " << hex(seed) << "; replay with ZV_MONKEY_SEED=" << hex(seed)
                                         << " ZV_MONKEY_EVENTS=" << outcome.eventsSent << "\n"
                                         << outcome.failure;
    if (outcome.failure.empty()) {
        EXPECT_EQ(outcome.eventsSent, events);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyRun, testing::Range(0, runs));

// The offscreen platform says so each time the runtime raises a window or a
// menu grabs the keyboard, and the font database each time random text holds
// a script some installed font has no shaping tables for; neither is a fault
// of the program.
void quietPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))
        || message.contains(QLatin1String("OpenType support missing")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no windows.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // The monkey never needs a screen, and a real window manager would make
    // runs differ.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program itself starts, so that the monkey exercises what ships.
    const runtime::Application application(argv[0]);
    qInstallMessageHandler(quietPlatformNotices);
    installCrashReport();
    return RUN_ALL_TESTS();
}
