// bench-floor [first-paint | switch N] [--css]: the harness around the floor
// window; a switch hides the window, has it deleted later and builds, shows
// and paints the other language's window, the work the program's switch does.

#include "Harness.h"

#include "floor/FloorWindow.h"

#include <QApplication>
#include <QScreen>

namespace {

class Floor final : public harness::Subject {
public:
    explicit Floor(floorwindow::Colouring colouring)
        : m_colouring(colouring)
    {
    }
    ~Floor() override { delete m_window; }

    QWidget* start() override { return showNew(); }

    QWidget* switchOver() override
    {
        m_window->hide();
        m_window->deleteLater();
        m_language = m_language == floorwindow::Language::English ? floorwindow::Language::Thai
                                                                  : floorwindow::Language::English;
        return showNew();
    }

private:
    QWidget* showNew()
    {
        m_window = floorwindow::build(m_colouring, m_language);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(
                screen->availableGeometry().center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        m_window->show();
        return m_window->findChild<QWidget*>(QStringLiteral("client"));
    }

    floorwindow::Colouring m_colouring;
    floorwindow::Language m_language = floorwindow::Language::English;
    QWidget* m_window = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zv-floor"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    Floor floor(floorwindow::colouringFromArguments(argc, argv));
    return harness::run(floor, argc, argv);
}
