// The title bar the program draws itself.
#include "runtime/TitleBar.h"

#include "runtime/Strings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace runtime {

namespace {
    // Buttons are made in this order and laid out from the right in reverse, so close ends up
    // rightmost.
    enum class Kind : std::uint8_t { minimise, maximise, close };

    // Words for the buttons, in the window's language, as the desktop's
    // own title bars name them.
    const char* wordFor(Kind kind, bool maximised, windows::Language language)
    {
        // Only Thai gets its own words; every other language gets the English ones. `maximised`
        // picks Restore over Maximise.
        const bool thai = language == windows::Language::Thai;
        switch (kind) {
        case Kind::minimise:
            return thai ? "\u0E22\u0E48\u0E2D\u0E40\u0E25\u0E47\u0E01\u0E2A\u0E38\u0E14" : "Minimise"; // ย่อเล็กสุด
        case Kind::maximise:
            if (maximised)
                return thai ? "\u0E04\u0E37\u0E19\u0E02\u0E19\u0E32\u0E14" : "Restore"; // คืนขนาด
            return thai ? "\u0E02\u0E22\u0E32\u0E22\u0E43\u0E2B\u0E0D\u0E48\u0E2A\u0E38\u0E14"
                        : "Maximise"; // ขยายใหญ่สุด
        case Kind::close:
            return thai ? "\u0E1B\u0E34\u0E14" : "Close"; // ปิด
        }
        // Reached only for a value outside the three kinds.
        return "";
    }

    // Equal minimum and maximum sizes mean a fixed window, and edgesAt gives such a window no
    // edges to resize by.
    bool resizable(const QWidget& window) { return window.minimumSize() != window.maximumSize(); }
}

// Hover events make the button repaint as the pointer enters and leaves, which the grey disc below
// depends on.
class TitleBar::Button final : public QAbstractButton {
public:
    Button(Kind kind, QWidget* parent)
        : QAbstractButton(parent)
        , m_kind(kind)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    [[nodiscard]] Kind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool active = window()->isActiveWindow();
        // The disc is inset 3 pixels, so a 28-pixel button (barHeight - 2) gets a 22-pixel disc
        // centred at (14, 14).
        const QRectF round = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? QColor(0xb4, 0xb4, 0xb4) : QColor(0xc8, 0xc8, 0xc8));
            painter.drawEllipse(round);
        }
        QPen pen(ink(active), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QPointF c = round.center();
        // Every sign fits a 9 by 9 square around the centre; the minimise line sits 3.5 below the
        // centre.
        const qreal r = 4.5;
        switch (m_kind) {
        case Kind::minimise:
            painter.drawLine(QPointF(c.x() - r, c.y() + r - 1), QPointF(c.x() + r, c.y() + r - 1));
            break;
        case Kind::maximise:
            // Restore shows two 7-pixel squares: the front one is shifted 2 down and left, and
            // only the top and right edges of the back one are drawn.
            if (window()->isMaximized()) {
                painter.drawRect(QRectF(c.x() - r, c.y() - r + 2, 2 * r - 2, 2 * r - 2));
                painter.drawPolyline(QPolygonF({ QPointF(c.x() - r + 2, c.y() - r), QPointF(c.x() + r, c.y() - r),
                    QPointF(c.x() + r, c.y() + r - 2) }));
            } else {
                painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            }
            break;
        case Kind::close:
            painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
            painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
            break;
        }
    }

private:
    Kind m_kind;
};

// m_maximise stays null without a maximise hint, so double-clicks and resizes then leave
// maximising alone. The names start as unmaximised; resizeEvent corrects them.
TitleBar::TitleBar(QWidget* window, windows::Language language)
    : QWidget(window)
    , m_language(language)
{
    setObjectName(QStringLiteral("titleBar"));
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags & Qt::WindowMinimizeButtonHint)
        m_buttons.push_back(new Button(Kind::minimise, this));
    if (flags & Qt::WindowMaximizeButtonHint)
        m_buttons.push_back(m_maximise = new Button(Kind::maximise, this));
    if (flags & Qt::WindowCloseButtonHint)
        m_buttons.push_back(new Button(Kind::close, this));
    for (Button* button : m_buttons) {
        button->setAccessibleName(qs(wordFor(button->kind(), false, m_language)));
        // The kind is captured by value, so each connection needs no lookup back to its button.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, kind = button->kind()] {
            switch (kind) {
            case Kind::minimise:
                this->window()->showMinimized();
                break;
            case Kind::maximise:
                toggleMaximised();
                break;
            case Kind::close:
                // As the platform's close: the window decides.
                this->window()->close();
                break;
            }
        });
    }
}

QColor TitleBar::colour(bool active) { return active ? QColor(0xdb, 0xdb, 0xdb) : QColor(0xeb, 0xeb, 0xeb); }

QColor TitleBar::ink(bool active) { return active ? QColor(0x2e, 0x2e, 0x2e) : QColor(0x8a, 0x8a, 0x8a); }

// For a 400 by 300 window, (2, 150) gives the left edge and (398, 299) gives right and bottom. A
// maximised window gets none.
Qt::Edges TitleBar::edgesAt(const QWidget& window, QPoint at)
{
    Qt::Edges edges;
    if (!resizable(window) || window.isMaximized())
        return edges;
    if (at.x() < frameWidth)
        edges |= Qt::LeftEdge;
    if (at.x() >= window.width() - frameWidth)
        edges |= Qt::RightEdge;
    if (at.y() < frameWidth)
        edges |= Qt::TopEdge;
    if (at.y() >= window.height() - frameWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool active = window()->isActiveWindow();
    painter.fillRect(rect(), colour(active));
    // The window's title, centred on the bar and clear of its buttons.
    const QString title = window()->windowTitle().trimmed().remove(QChar(0x200B));
    if (title.isEmpty())
        return;
    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink(active));
    // The same room is kept on both sides so the title stays centred. With three buttons that is 4
    // + 3 × 28 = 88 a side, which leaves 224 pixels of a 400-pixel bar.
    const int reserved = frameWidth + int(m_buttons.size()) * (barHeight - 2);
    const QRect room = rect().adjusted(reserved, 0, -reserved, 0);
    painter.drawText(room, Qt::AlignCenter, QFontMetrics(font).elidedText(title, Qt::ElideRight, room.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    // Cleared first, so a press that starts a resize, or one by another button, cannot start a
    // move later.
    m_pressedAt.reset();
    QWindow* handle = window()->windowHandle();
    if (event->button() != Qt::LeftButton || !handle)
        return;
    // The bar's top strip is the frame's top edge.
    if (const Qt::Edges edges = edgesAt(*window(), mapTo(window(), event->position().toPoint())))
        handle->startSystemResize(edges);
    else
        m_pressedAt = event->position().toPoint();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // A move starts once the pointer is dragged, so that a click, and the
    // second click of a double-click, stay the program's.
    QWindow* handle = window()->windowHandle();
    // m_pressedAt is set only by a left press that started no resize.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton) || !handle)
        return;
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the move, so one press starts at most one move.
    m_pressedAt.reset();
    handle->startSystemMove();
}

void TitleBar::mouseReleaseEvent(QMouseEvent*) { m_pressedAt.reset(); }

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Without a maximise button, a double-click does nothing.
    if (event->button() == Qt::LeftButton && m_maximise)
        toggleMaximised();
}

void TitleBar::changeEvent(QEvent* event)
{
    // The bar and its buttons go grey with the window.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

void TitleBar::resizeEvent(QResizeEvent*)
{
    // Round buttons at the right, the close button last.
    const int side = barHeight - 2;
    // On a bar 400 wide, close goes at x 368, maximise at 340 and minimise at 312, each 28 square,
    // 1 pixel down.
    int right = width() - frameWidth;
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        right -= side;
        (*it)->setGeometry(right, 1, side, side);
    }
    // The bar changes its size as the window is maximised or restored.
    if (m_maximise)
        m_maximise->setAccessibleName(qs(wordFor(Kind::maximise, window()->isMaximized(), m_language)));
}

void TitleBar::toggleMaximised()
{
    // The maximise button and a double-click both toggle through this one method.
    if (window()->isMaximized())
        window()->showNormal();
    else
        window()->showMaximized();
}

} // namespace runtime
