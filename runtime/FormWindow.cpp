#include "runtime/FormWindow.h"

#include "runtime/Look.h"
#include "runtime/Memory.h"
#include "runtime/QtRuntime.h"
#include "runtime/TextBoxAccessible.h"
#include "windows/ElementButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace runtime {

namespace {
    QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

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

    // A label of a dialog: its caption is part of the dialog's text, which
    // the dialog gives as its description. On opening a dialog, screen
    // readers read either its loose labels (Orca: those of three words or
    // more) or its description; a label that is a label for its dialog is not
    // loose, so the whole text is read instead of a few labels. The relation
    // goes one way, so that the dialog keeps its caption as its name.
    class DialogLabel final : public QAccessibleWidget {
    public:
        explicit DialogLabel(PaintedControl* label)
            : QAccessibleWidget(label, QAccessible::StaticText)
        {
        }

        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
        {
            auto found = QAccessibleWidget::relations(match);
            if (match & QAccessible::Labelled)
                if (QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(widget()->window()))
                    found.append({ dialog, QAccessible::Labelled });
            return found;
        }
    };

    // Screen readers meet the windows as frames and dialogs, painted labels
    // as static text and the image as a graphic.
    QAccessibleInterface* accessibleInterfaceFor(const QString& className, QObject* object)
    {
        // The text boxes answer screen readers through the program's own
        // text interface, not the toolkit's.
        if (auto* box = dynamic_cast<TextBox*>(object))
            return new TextBoxAccessible(box);
        if (className != QLatin1String("QWidget"))
            return nullptr;
        if (auto* window = dynamic_cast<FormWindow*>(object))
            return new QAccessibleWidget(
                window, window->description().dialog ? QAccessible::Dialog : QAccessible::Window);
        auto* painted = dynamic_cast<PaintedControl*>(object);
        if (!painted)
            return nullptr;
        if (painted->description().kind == windows::Kind::Image)
            return new QAccessibleWidget(painted, QAccessible::Graphic);
        const auto* window = dynamic_cast<const FormWindow*>(painted->window());
        if (window && window->description().dialog)
            return new DialogLabel(painted);
        return new QAccessibleWidget(painted, QAccessible::StaticText);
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

Surface::Surface(const windows::WindowDescription& description, QWidget* parent)
    : QWidget(parent)
    , m_description(description)
{
    setObjectName(QStringLiteral("client"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), toQColor(m_description.backColour, pal));
    if (!m_description.image.empty())
        p.drawImage(0, 0, imageOf(m_description.image));
    const auto& controls = m_description.controls;
    for (auto c = controls.rbegin(); c != controls.rend(); ++c) {
        switch (c->kind) {
        case windows::Kind::Label:
            paintLabel(p, *c, pal);
            break;
        case windows::Kind::Shape:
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

namespace {
    // The grid move of an unmodified arrow, Home or End key (also from the
    // keypad), or none.
    std::optional<windows::GridMove> gridMoveOf(const QKeyEvent& event)
    {
        if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return std::nullopt;
        switch (event.key()) {
        case Qt::Key_Left:
            return windows::GridMove::Left;
        case Qt::Key_Right:
            return windows::GridMove::Right;
        case Qt::Key_Up:
            return windows::GridMove::Up;
        case Qt::Key_Down:
            return windows::GridMove::Down;
        case Qt::Key_Home:
            return windows::GridMove::RowStart;
        case Qt::Key_End:
            return windows::GridMove::RowEnd;
        default:
            return std::nullopt;
        }
    }
}

namespace {
    // Letters typed on the grid, gathered into one search until the user
    // pauses for about a second, as lists on the desktop do.
    struct TypedSearch {
        // The button the search left the focus on: typing anywhere else
        // starts anew.
        const QWidget* at = nullptr;
        std::string letters;
        QElapsedTimer sinceLast;
    };
    constexpr qint64 typingPauseMs = 1000;

    // The letters of a key press that types only letters, with no modifier
    // but Shift (Alt and Ctrl keep their shortcuts and mnemonics), or none.
    std::optional<std::string> typedLetters(const QKeyEvent& event)
    {
        const auto modifiers = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString text = event.text();
        if (modifiers != Qt::NoModifier || text.isEmpty())
            return std::nullopt;
        if (!std::ranges::all_of(text, [](QChar c) { return c.isLetter(); }))
            return std::nullopt;
        return text.toStdString();
    }
}

void FormButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    // Typing on an element button moves the focus to the element the
    // letters name; a pause starts a new search, and a letter that extends
    // none starts one of its own.
    if (const auto* form = dynamic_cast<const FormWindow*>(window());
        form && windows::elementButton(form->description(), m_control.name)) {
        if (const auto letters = typedLetters(*event)) {
            static TypedSearch search;
            if (search.at != this || !search.sinceLast.isValid() || search.sinceLast.elapsed() > typingPauseMs)
                search.letters.clear();
            search.sinceLast.start();
            std::string_view to = windows::elementTypedTo(form->description(), search.letters + *letters);
            if (!to.empty()) {
                search.letters += *letters;
            } else {
                search.letters = *letters;
                to = windows::elementTypedTo(form->description(), search.letters);
            }
            QWidget* target = to.empty() ? nullptr : form->widgetNamed(to);
            if (target)
                target->setFocus(Qt::TabFocusReason);
            search.at = target ? target : this;
            return;
        }
    }
    // On an element button the arrows follow the grid; on any other button
    // they keep stepping through the focus order.
    const auto* form = dynamic_cast<const FormWindow*>(window());
    if (const auto move = gridMoveOf(*event); move && form) {
        if (const auto to = windows::moveOnGrid(form->description(), m_control.name, *move); !to.empty()) {
            if (QWidget* target = form->widgetNamed(to))
                target->setFocus(Qt::TabFocusReason);
            return;
        }
    }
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

FormWindow::FormWindow(QtRuntime& runtime, std::size_t kind, const windows::WindowClass& windowClass)
    : QWidget(nullptr)
    , m_runtime(runtime)
    , m_kind(kind)
    , m_class(windowClass)
{
    const windows::WindowDescription& d = description();
    checkBindings();
    static const bool factoryInstalled = (QAccessible::installFactory(&accessibleInterfaceFor), true);
    (void)factoryInstalled;
    setObjectName(qs(d.name));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Qt puts the program's name into a title bar left empty; an invisible
    // character keeps an empty caption empty.
    setWindowTitle(d.caption.empty() ? QStringLiteral("\u200B") : qs(d.caption));

    Qt::WindowFlags flags = d.borderStyle == windows::BorderStyle::FixedDialog ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (d.options.controlBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (d.minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (d.maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (!d.showInTaskbar)
        flags |= Qt::Tool;
    setWindowFlags(flags);
    setAccessibleName(qs(d.caption.empty() ? d.accessibleName : d.caption));
    if (d.dialog)
        setAccessibleDescription(qs(windows::dialogText(d)));
    // Panels and window switchers show the program's own picture.
    setWindowIcon(programIcon());

    m_surface = new Surface(d, this);
    if (d.mousePointer == windows::MousePointer::Custom)
        if (const auto cursor = cursorOf(d.cursor, devicePixelRatio()))
            m_surface->setCursor(*cursor);
    buildMenu();
    buildControls();

    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    const QSize client(px(d.clientWidth), px(d.clientHeight));
    if (d.borderStyle == windows::BorderStyle::FixedDialog)
        setFixedSize(client.width(), client.height() + menuHeight);
    else
        resize(client.width(), client.height() + menuHeight);
}

void FormWindow::checkBindings() const
{
    // A window class's bindings never change, so one check at its first load
    // is enough.
    static std::vector<const windows::WindowClass*> checked;
    if (std::ranges::find(checked, &m_class) != checked.end())
        return;
    const auto missing = windows::unboundNames(m_class);
    if (!missing.empty())
        throw std::logic_error("window " + std::string(description().name) + " binds a handler to "
            + std::string(missing.front()) + ", which it does not have");
    checked.push_back(&m_class);
}

void FormWindow::buildMenu()
{
    const auto& menu = description().menu;
    if (menu.empty())
        return;
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setFont(menuFont());
    m_menuBar->setNativeMenuBar(false);
    auto bind = [this](QAction* action, const windows::MenuItem& item) {
        action->setObjectName(qs(item.name));
        QObject::connect(action, &QAction::triggered, this, [this, &item] {
            // An unloaded window waiting for deletion delivers nothing.
            if (!m_detached)
                m_runtime.deliverClick(m_kind, item.name, item.index);
        });
    };
    for (const windows::MenuItem& item : menu) {
        if (item.children.empty()) {
            bind(m_menuBar->addAction(qs(item.caption)), item);
            continue;
        }
        QMenu* drop = m_menuBar->addMenu(qs(item.caption));
        drop->setFont(menuFont());
        drop->menuAction()->setObjectName(qs(item.name));
        for (const windows::MenuItem& child : item.children)
            bind(drop->addAction(qs(child.caption)), child);
    }
}

void FormWindow::buildControls()
{
    const auto& controls = description().controls;
    m_widgets.assign(controls.size(), nullptr);
    for (const windows::Control& c : controls)
        if (c.kind == windows::Kind::Label || c.kind == windows::Kind::Image)
            new PaintedControl(c, m_surface);
    // Later widgets lie above earlier ones, so create from the last listed to
    // the first: an earlier control then lies above a later one.
    for (std::size_t i = controls.size(); i-- > 0;) {
        const windows::Control& c = controls[i];
        if (c.kind == windows::Kind::CommandButton) {
            auto* button = new FormButton(c, m_surface);
            QObject::connect(button, &QPushButton::clicked, this, [this, &c] {
                if (!m_detached)
                    m_runtime.deliverClick(m_kind, c.name, c.index);
            });
            const std::string element = windows::elementDescription(description(), c.name);
            button->setAccessibleDescription(
                qs(element.empty() ? std::string(windows::swatchWords(description(), c.name)) : element));
            if (c.cancel)
                m_cancelButton = button;
            m_widgets[i] = button;
        } else if (c.kind == windows::Kind::TextBox) {
            m_widgets[i] = new TextBox(c, m_surface);
        }
    }
    std::vector<std::pair<int, QWidget*>> order;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (m_widgets[i] && controls[i].tabIndex)
            order.emplace_back(*controls[i].tabIndex, m_widgets[i]);
    std::ranges::sort(order, {}, &std::pair<int, QWidget*>::first);
    for (const auto& entry : order)
        m_focusOrder.push_back(entry.second);
    for (std::size_t i = 1; i < m_focusOrder.size(); ++i)
        QWidget::setTabOrder(m_focusOrder[i - 1], m_focusOrder[i]);
}

QWidget* FormWindow::widgetNamed(std::string_view name) const
{
    const auto& controls = description().controls;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].name == name)
            return m_widgets[i];
    return nullptr;
}

void FormWindow::resizeEvent(QResizeEvent*)
{
    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), menuHeight);
    m_surface->setGeometry(0, menuHeight, width(), height() - menuHeight);
}

void FormWindow::placeCentred()
{
    // Without an owner, centre of owner is the centre of the screen too. A
    // window larger than the screen keeps its title and menu bars on it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize outer = frameGeometry().size();
    move(std::max(area.x(), area.x() + (area.width() - outer.width()) / 2),
        std::max(area.y(), area.y() + (area.height() - outer.height()) / 2));
}

void FormWindow::showLoaded()
{
    // The frame is known only once the window is shown, and under some window
    // managers only after that, so the window is placed by its own size first
    // and then by its frame's as soon as that is known.
    placeCentred();
    show();
    prepareBackingStore();
    if (frameGeometry().size() != size())
        placeCentred();
    else
        m_centreByFrame = true;
    if (!m_focusOrder.empty())
        m_focusOrder.front()->setFocus(Qt::TabFocusReason);
    // A window that stays off the taskbar is a utility window, which some
    // window managers map without the keyboard; the user chose it, so it asks
    // for the keyboard itself.
    activateWindow();
}

void FormWindow::prepareBackingStore()
{
    // On X the window's pixels live in a fresh image made at the first paint.
    // It is made now, as the window is mapped. While a thread of its own
    // faults its pages in, this one fits the labels' captions, which also
    // makes the font engines and glyphs the paint draws them with: the first
    // paint finds both ready. Other platforms make their buffers as they
    // paint.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    QBackingStore* store = backingStore();
    if (!x11 || !store || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_flush(x11->connection());
    store->resize(size());
    std::jthread faulting;
    if (const auto* image = dynamic_cast<const QImage*>(store->paintDevice())) {
        const uchar* bits = image->constBits();
        const auto bytes = static_cast<std::size_t>(image->sizeInBytes());
        try {
            faulting = std::jthread([bits, bytes] { prefault(bits, bytes); });
        } catch (const std::system_error&) {
            prefault(bits, bytes);
        }
    }
    for (const windows::Control& c : description().controls)
        if (c.kind == windows::Kind::Label)
            (void)captionLayoutOf(c);
}

void FormWindow::bringToFront()
{
    // Raising or activating a minimised window does not show it.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void FormWindow::moveEvent(QMoveEvent*)
{
    // The window manager moves the window as it puts the frame around it.
    if (m_centreByFrame && frameGeometry().size() != size()) {
        m_centreByFrame = false;
        placeCentred();
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && !m_detached) {
        if (m_cancelButton) {
            m_cancelButton->click();
            return;
        }
        // A dialog closes on Esc as it does from its title bar, which for the
        // About windows is what their OK button does.
        if (description().dialog) {
            close();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!m_detached)
        m_runtime.closedByPlatform(m_kind);
}

} // namespace runtime
