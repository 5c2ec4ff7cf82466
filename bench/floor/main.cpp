// zv-floor [--css]: the floor window as a program of its own, started the way
// the real program starts (application, Fusion style, window centred on the
// screen, event loop), for timing start-up from outside the process.

#include "FloorWindow.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zv-floor"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget* window = floorwindow::build(floorwindow::colouringFromArguments(argc, argv));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
    window->show();
    const int status = QApplication::exec();
    delete window;
    return status;
}
