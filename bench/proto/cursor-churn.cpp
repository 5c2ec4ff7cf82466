// cursor-churn fresh|cached N: what giving every new window a cursor decoded
// afresh from the cursor file costs, against reusing one decoded cursor.
// Each round shows a window of the main windows' size with the program's
// custom cursor on it, waits for its first paint and deletes it, as a
// language switch does. Prints the time per round and the resident set.

#include "runtime/Look.h"
#include "windows/WindowClass.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long rssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

class Round final : public QObject {
public:
    Round(bool cached, int rounds)
        : m_cached(cached)
        , m_rounds(rounds)
    {
    }

    void next()
    {
        if (m_window) {
            m_times.push_back(static_cast<double>(m_clock.nsecsElapsed()) / 1e6);
            delete m_window;
            m_window = nullptr;
            const auto done = m_times.size();
            if (done == 1 || done == 10 || done % 250 == 0)
                std::printf("rss_after_%zu_kib=%ld\n", done, rssKiB());
        }
        if (static_cast<int>(m_times.size()) == m_rounds) {
            QCoreApplication::exit(0);
            return;
        }
        m_clock.start();
        m_window = new QWidget;
        m_window->resize(792, 598);
        const windows::Picture& picture = windows::Form1.description.cursor;
        if (m_cached) {
            static const std::optional<QCursor> once = runtime::cursorOf(picture);
            m_window->setCursor(*once);
        } else {
            m_window->setCursor(*runtime::cursorOf(picture));
        }
        m_window->installEventFilter(this);
        m_window->show();
    }

    [[nodiscard]] double median() const
    {
        std::vector<double> t = m_times;
        std::sort(t.begin(), t.end());
        return t.empty() ? 0 : t[t.size() / 2];
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { next(); });
        }
        return false;
    }

private:
    bool m_cached;
    int m_rounds;
    QWidget* m_window = nullptr;
    QElapsedTimer m_clock;
    std::vector<double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const bool cached = argc > 1 && std::strcmp(argv[1], "cached") == 0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    Round round(cached, rounds);
    QTimer::singleShot(0, &round, [&] { round.next(); });
    const int status = QApplication::exec();
    std::printf("round_median_ms=%.3f\n", round.median());
    return status;
}
