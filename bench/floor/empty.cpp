// zv-empty [WxH]: an empty Qt window of Form1's size (792x598 unless told),
// started the way the floor starts (application, Fusion style, window centred
// on the screen, event loop). It is the least any Qt Widgets program pays to
// put a window of that size on the screen, the anchor of start-up at scales
// where GPeriodic, which does not scale, cannot be one.
//
// The window is painted in two colours, a strip of the menu bar's colour
// along its top and Form1's background below, so that a reader of the screen
// can tell the painted window from one the X server has only cleared.

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

class EmptyWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        constexpr int strip = 24;
        painter.fillRect(QRect(0, 0, width(), strip), QColor(0xEF, 0xEF, 0xEF));
        painter.fillRect(QRect(0, strip, width(), height() - strip), QColor(0x00, 0xC0, 0xC0));
    }
};

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zv-empty"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    int width = 792, height = 598;
    if (argc > 1 && (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
        std::fprintf(stderr, "usage: zv-empty [WIDTHxHEIGHT]\n");
        return 2;
    }
    EmptyWindow window;
    window.setWindowTitle(QStringLiteral("Empty"));
    // Painted whole by paintEvent, so Qt need not clear it first.
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.resize(width, height);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
    window.show();
    return QApplication::exec();
}
