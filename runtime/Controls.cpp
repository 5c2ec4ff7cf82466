// The controls of a live window: how each paints, and what a button does
// with the keyboard.
#include "runtime/Controls.h"

#include "runtime/FormWindow.h"
#include "runtime/Look.h"
#include "runtime/Pictures.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace runtime {

namespace {
    // One-pixel lines are drawn through pixel centres, so that at any whole
    // device pixel ratio each covers exactly its own pixels.
    QLineF through(QPoint from, QPoint to)
    {
        return QLineF(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
    }
    QRectF outline(QRect box) { return QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5); }

    // A one-pixel ring just inside `box`, `inset` rings further in, as four
    // filled strips. The strips are laid on the device's own pixels, each as
    // wide as one pixel rounded to whole device pixels, so that at fractional
    // scale factors every side is equally wide instead of one or two device
    // pixels as the edge happens to fall.
    void ring(QPainter& p, QRect box, QColor topLeft, QColor bottomRight, int inset = 0)
    {
        const QTransform toDevice = p.deviceTransform();
        const int w = std::max(1, qRound(p.device()->devicePixelRatio()));
        const QRectF exact = toDevice.mapRect(QRectF(box));
        const QRect d = QRect(QPoint(qRound(exact.left()), qRound(exact.top())),
            QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1))
                            .adjusted(inset * w, inset * w, -inset * w, -inset * w);
        p.save();
        p.setWorldTransform(toDevice.inverted() * p.worldTransform());
        p.fillRect(QRect(d.left(), d.top(), d.width(), w), topLeft);
        p.fillRect(QRect(d.left(), d.top(), w, d.height()), topLeft);
        p.fillRect(QRect(d.left(), d.bottom() - w + 1, d.width(), w), bottomRight);
        p.fillRect(QRect(d.right() - w + 1, d.top(), w, d.height()), bottomRight);
        p.restore();
    }

    // A classic two-pixel bevel: `outerTopLeft` and `outerBottomRight` on the
    // outer ring, the inner pair one pixel inside.
    void bevel(QPainter& p, QRect r, QColor outerTopLeft, QColor outerBottomRight, QColor innerTopLeft,
        QColor innerBottomRight)
    {
        ring(p, r, outerTopLeft, outerBottomRight);
        ring(p, r, innerTopLeft, innerBottomRight, 1);
    }

    const QColor highlight(255, 255, 255);
    const QColor light(223, 223, 223);
    const QColor shadow(128, 128, 128);
    const QColor darkShadow(0, 0, 0);

    void paintLabel(QPainter& p, const windows::Control& c, const QPalette& palette)
    {
        const QRect box = boxOf(c);
        p.fillRect(box, toQColor(windows::backColourOf(c), palette));
        p.save();
        p.setClipRect(box);
        const CaptionLayout layout = captionLayoutOf(c);
        p.setFont(layout.font);
        p.setPen(toQColor(windows::foreColourOf(c), palette));
        // The label's own rectangle clips, not the lifted one drawText has.
        p.drawText(box.translated(0, -layout.lift), captionFlags | Qt::TextDontClip, qs(c.caption));
        p.restore();
    }

    void paintShape(QPainter& p, const windows::Control& c, const QPalette& palette)
    {
        QPen pen(toQColor(windows::borderColourOf(c), palette));
        if (c.shapeStyle == windows::shapeStyle::dashed)
            pen.setStyle(Qt::DashLine);
        else if (c.shapeStyle == windows::shapeStyle::dashDot)
            pen.setStyle(Qt::DashDotLine);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
        p.drawRect(outline(boxOf(c)));
    }
}

QString accessibleNameOf(const windows::Control& c)
{
    const QString caption = qs(windows::showCaption(c.caption).text);
    if (c.accessibleName.empty())
        return caption;
    if (caption.isEmpty())
        return qs(c.accessibleName);
    return qs(c.accessibleName) + QStringLiteral(" (") + caption + QLatin1Char(')');
}

Surface::Surface(const windows::WindowDescription& description, QWidget* parent)
    : QWidget(parent)
    , m_description(description)
{
    setObjectName(QStringLiteral("client"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::paintEvent(QPaintEvent* event)
{
    // A pressed button or an edited box repaints only the part of the surface
    // beneath it, so a label or shape is laid out and painted only where it
    // meets that part. Each paints inside its own box; the pixel around it
    // is for the device pixels an edge shares at fractional scales.
    const QRegion& exposed = event->region();
    const auto meets
        = [&exposed](const windows::Control& c) { return exposed.intersects(boxOf(c).adjusted(-1, -1, 1, 1)); };
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), toQColor(m_description.backColour, pal));
    if (!m_description.image.empty())
        p.drawImage(0, 0, imageOf(m_description.image));
    const auto& controls = m_description.controls;
    for (auto c = controls.rbegin(); c != controls.rend(); ++c) {
        switch (c->kind) {
        case windows::Kind::Label:
            if (meets(*c))
                paintLabel(p, *c, pal);
            break;
        case windows::Kind::Shape:
            if (meets(*c))
                paintShape(p, *c, pal);
            break;
        case windows::Kind::Line:
            p.setPen(toQColor(windows::foreColourOf(*c), pal));
            p.drawLine(through({ px(c->left), px(c->top) }, { px(c->x2), px(c->y2) }));
            break;
        case windows::Kind::Image:
            p.drawImage(px(c->left), px(c->top), imageOf(c->picture));
            break;
        case windows::Kind::CommandButton:
        case windows::Kind::TextBox:
            break;
        }
    }
}

PaintedControl::PaintedControl(const windows::Control& control, QWidget* parent)
    : QWidget(parent)
    , m_control(control)
{
    setObjectName(qs(control.name));
    setGeometry(boxOf(control));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(accessibleNameOf(control));
    setAccessibleDescription(qs(control.accessibleDescription));
}

FormButton::FormButton(const windows::Control& control, QWidget* parent)
    : QPushButton(parent)
    , m_control(control)
{
    setObjectName(qs(control.name));
    setText(qs(control.caption));
    setFont(toQFont(control.font));
    setGeometry(boxOf(control));
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setAccessibleName(accessibleNameOf(control));
    // Buttons keep the platform's pointer over a window with a custom one.
    setCursor(Qt::ArrowCursor);
}

void FormButton::paintEvent(QPaintEvent* event)
{
    if (m_control.style == windows::ButtonStyle::Standard) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, toQColor(windows::backColourOf(m_control), palette()));
    const bool down = isDown();
    if (down) {
        ring(p, r, darkShadow, darkShadow);
        ring(p, r, shadow, shadow, 1);
    } else {
        bevel(p, r, highlight, darkShadow, light, shadow);
    }
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    const QRect textArea = down ? r.translated(1, 1) : r;
    p.drawText(textArea, Qt::AlignCenter, text());
    if (hasFocus()) {
        QPen dotted(palette().color(QPalette::ButtonText));
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        p.drawRect(outline(r.adjusted(3, 3, -3, -3)));
    }
}

void FormButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    if (auto* form = dynamic_cast<FormWindow*>(window()); form && form->moveFocusOnKey(*this, *event))
        return;
    QPushButton::keyPressEvent(event);
}

TextBox::TextBox(const windows::Control& control, QWidget* parent)
    : QLineEdit(parent)
    , m_control(control)
{
    setObjectName(qs(control.name));
    setFont(toQFont(control.font));
    setGeometry(boxOf(control));
    setFrame(false);
    setTextMargins(3, 2, 3, 2);
    setAccessibleName(accessibleNameOf(control));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(windows::backColourOf(control), pal));
    pal.setColor(QPalette::Text, toQColor(windows::foreColourOf(control), pal));
    setPalette(pal);
}

void TextBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
    }
    QLineEdit::paintEvent(event);
    QPainter p(this);
    bevel(p, rect(), shadow, highlight, darkShadow, light);
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Home and Ctrl+End move the caret to the ends of the text, as in
    // the desktop's other text fields. The toolkit's box leaves them unused,
    // and the window would take them to the ends of the table.
    const bool control = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (control && event->key() == Qt::Key_Home) {
        home(false);
        return;
    }
    if (control && event->key() == Qt::Key_End) {
        end(false);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    // Tabbing into a box selects its text. The toolkit selects it before it
    // tells screen readers that the box has the focus, and they then read
    // the value twice, once as a new selection and once with the box; the
    // selection made once that news is out is read with the box alone.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                selectAll();
        },
        Qt::QueuedConnection);
}

} // namespace runtime
