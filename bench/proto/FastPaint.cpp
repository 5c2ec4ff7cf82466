#include "FastPaint.h"

#include "runtime/FormWindow.h"
#include "runtime/Look.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPushButton>
#include <QStaticText>

namespace proto {

namespace {

    const QColor highlight(255, 255, 255);
    const QColor light(223, 223, 223);
    const QColor shadow(128, 128, 128);
    const QColor darkShadow(0, 0, 0);

    // The ring of `box`: the top row and left column in `topLeft`, then the
    // bottom row and right column in `bottomRight`, which therefore owns the
    // bottom-left and top-right corners, as when the four lines are drawn in
    // that order.
    void ring(QPainter& p, QRect box, QColor topLeft, QColor bottomRight)
    {
        p.fillRect(QRect(box.left(), box.top(), box.width(), 1), topLeft);
        p.fillRect(QRect(box.left(), box.top(), 1, box.height()), topLeft);
        p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), bottomRight);
        p.fillRect(QRect(box.right(), box.top(), 1, box.height()), bottomRight);
    }

    struct Caption {
        QStaticText text;
        QPointF offset;
    };

    // Every window is built anew when it is shown, so a caption laid out for
    // one button is kept for the next button with the same text, font and
    // size: the element buttons of both main windows share theirs.
    const Caption& captionFor(const QString& text, const QFont& font, QSize size)
    {
        static QHash<QString, Caption> captions;
        const QString key = text + QLatin1Char('\n') + font.key() + QLatin1Char('\n') + QString::number(size.width())
            + QLatin1Char('x') + QString::number(size.height());
        auto found = captions.find(key);
        if (found != captions.end())
            return *found;
        Caption caption;
        caption.text.setText(text);
        caption.text.setTextFormat(Qt::PlainText);
        caption.text.prepare(QTransform(), font);
        // Where drawText(rect, Qt::AlignCenter, text) puts the text: centred
        // by its advance and by the font's line height.
        const QFontMetricsF metrics(font);
        caption.offset = QPointF((size.width() - metrics.horizontalAdvance(text)) / 2, (size.height() - metrics.height()) / 2);
        return *captions.insert(key, caption);
    }

    class FastButtonPaint final : public QObject {
    public:
        explicit FastButtonPaint(runtime::FormButton* button)
            : QObject(button)
            , m_button(button)
        {
            button->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            paint();
            return true;
        }

    private:
        void paint()
        {
            runtime::FormButton& b = *m_button;
            const windows::Control& c = b.description();
            QPainter p(&b);
            const QRect r = b.rect();
            const QPalette& pal = b.palette();
            p.fillRect(r, runtime::toQColor(windows::backColourOf(c), pal));
            const bool down = b.isDown();
            if (down) {
                ring(p, r, darkShadow, darkShadow);
                ring(p, r.adjusted(1, 1, -1, -1), shadow, shadow);
            } else {
                ring(p, r, highlight, darkShadow);
                ring(p, r.adjusted(1, 1, -1, -1), light, shadow);
            }
            const Caption& caption = captionFor(b.text(), b.font(), r.size());
            p.setPen(pal.color(QPalette::ButtonText));
            p.setFont(b.font());
            const QRect area = down ? r.translated(1, 1) : r;
            p.drawStaticText(area.topLeft() + caption.offset, caption.text);
            if (b.hasFocus()) {
                QPen dotted(pal.color(QPalette::ButtonText));
                dotted.setStyle(Qt::DotLine);
                p.setPen(dotted);
                p.drawRect(QRectF(r.adjusted(3, 3, -3, -3)).adjusted(0.5, 0.5, -0.5, -0.5));
            }
        }

        runtime::FormButton* m_button;

    };

} // namespace

void useFastButtonPaint(QWidget* window)
{
    if (!window)
        return;
    // FormButton has no meta-object of its own, so the buttons are found as
    // push buttons and told apart by their dynamic type.
    for (QPushButton* push : window->findChildren<QPushButton*>())
        if (auto* button = dynamic_cast<runtime::FormButton*>(push))
            if (button->description().style == windows::ButtonStyle::Graphical)
                new FastButtonPaint(button);
}

} // namespace proto
