#pragma once

// The title bar and frame the program draws around a window itself, where
// the desktop draws none and the toolkit is told to draw none either
// (process/TitleBars.h says when). Like a title bar of the desktop's, it
// moves the window when dragged, minimises, maximises and restores it
// (double-clicked too), and
// closes it as the platform's close does; the frame around the rest of the
// window resizes a sizable one. The bar shows the window's title, where it
// has one. Its buttons take no focus, so the windows' tab order stays their
// own, and a screen reader finds them by name.

#include "windows/Description.h"

#include <QAbstractButton>
#include <QMargins>
#include <QWidget>

#include <optional>
#include <vector>

namespace runtime {

class TitleBar final : public QWidget {
public:
    // The buttons are those the window's flags ask for.
    TitleBar(QWidget* window, windows::Language);

    // The bar's height above the window's own area, and the frame's width
    // on its other three sides, in device-independent pixels.
    static constexpr int barHeight = 30;
    static constexpr int frameWidth = 4;
    [[nodiscard]] static constexpr QMargins margins() { return { frameWidth, barHeight, frameWidth, frameWidth }; }
    // The colour of the bar and frame, as the window is active or not.
    [[nodiscard]] static QColor colour(bool active);
    // The colour of the title and the buttons' signs on it.
    [[nodiscard]] static QColor ink(bool active);

    // The window's edges under a point of the window's frame, for a resize
    // that starts there; none inside the frame or on a window of fixed size.
    [[nodiscard]] static Qt::Edges edgesAt(const QWidget& window, QPoint);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class Button;
    void toggleMaximised();
    std::vector<Button*> m_buttons;
    Button* m_maximise = nullptr;
    // Where the left button went down on the bar, until a drag moves the
    // window.
    std::optional<QPoint> m_pressedAt;
    windows::Language m_language;
};

} // namespace runtime
