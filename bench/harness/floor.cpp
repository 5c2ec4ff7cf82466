// bench-floor [first-paint | switch N] [--css]: the harness around the floor
// window; a switch destroys the window and builds, shows and paints a new one.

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
        delete m_window;
        return showNew();
    }

private:
    QWidget* showNew()
    {
        m_window = floorwindow::build(m_colouring);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        m_window->show();
        return m_window->findChild<QWidget*>(QStringLiteral("client"));
    }

    floorwindow::Colouring m_colouring;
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
