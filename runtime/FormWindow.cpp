// A live window: built from its description, placed, shown, and told by
// the platform that it was closed; the keys that move the focus on its grid.
#include "runtime/FormWindow.h"

#include "runtime/Diagnostics.h"
#include "runtime/Look.h"
#include "runtime/Pictures.h"
#include "runtime/QtRuntime.h"
#include "runtime/TitleBar.h"
#include "windows/ElementButton.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace runtime {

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

    constexpr qint64 typingPauseMs = 1000;

    bool sameLetter(char a, char b)
    {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    }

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

FormWindow::FormWindow(QtRuntime& runtime, std::size_t kind, const windows::WindowClass& windowClass)
    : QWidget(nullptr)
    , m_runtime(runtime)
    , m_kind(kind)
    , m_class(windowClass)
{
    const windows::WindowDescription& d = description();
    checkBindings();
    setObjectName(qs(d.name));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Qt puts the program's name into a title bar left empty; an invisible
    // character keeps an empty caption empty.
    setWindowTitle(d.caption.empty() ? QStringLiteral("\u200B") : qs(d.caption));
    // Task switchers and panels would then list an empty entry; they show
    // the window's icon name where it has one, and the program's name is
    // what the user looks for.
    if (d.caption.empty())
        setWindowIconText(QStringLiteral("Zumo Vellacor"));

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
    if (m_runtime.drawsTitleBars()) {
        m_titleBar = new TitleBar(this, d.language);
        // The frame shows the pointer where a drag resizes the window.
        setMouseTracking(true);
    }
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
    // A widget without a cursor of its own shows its parent's: the frame's
    // resize cursors would show over the whole window.
    if (m_titleBar)
        for (QWidget* part :
            { static_cast<QWidget*>(m_titleBar), static_cast<QWidget*>(m_menuBar), static_cast<QWidget*>(m_surface) })
            if (part && !part->testAttribute(Qt::WA_SetCursor))
                part->setCursor(Qt::ArrowCursor);
    m_focusWatch
        = QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { noteFocus(now); });

    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    const QMargins frame = frameMargins();
    const QSize outer(px(d.clientWidth) + frame.left() + frame.right(),
        px(d.clientHeight) + menuHeight + frame.top() + frame.bottom());
    if (d.borderStyle == windows::BorderStyle::FixedDialog)
        setFixedSize(outer);
    else
        resize(outer);
}

FormWindow::~FormWindow()
{
    // The widgets destroyed after this body give up the focus, which the
    // window is no longer there to note.
    QObject::disconnect(m_focusWatch);
}

void FormWindow::checkBindings() const
{
    // The program's own windows are checked as they are compiled
    // (windows/WindowClass.h); this holds for any other window class.
    const auto missing = windows::unboundNames(m_class);
    if (!missing.empty())
        throw std::logic_error("window " + std::string(description().name) + " binds a handler to "
            + std::string(missing.front()) + ", which it does not have");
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
    m_menuBar->installEventFilter(this);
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
                if (m_detached)
                    return;
                m_runtime.deliverClick(m_kind, c.name, c.index);
                if (!m_detached && windows::elementButton(description(), c.name))
                    markSelected(c.name);
            });
            button->setAccessibleDescription(qs(windows::elementDescription(description(), c.name)));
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

QMargins FormWindow::frameMargins() const { return m_titleBar ? TitleBar::margins() : QMargins(); }

void FormWindow::resizeEvent(QResizeEvent*)
{
    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    const QRect inner = rect().marginsRemoved(frameMargins());
    if (m_titleBar)
        m_titleBar->setGeometry(0, 0, width(), inner.top());
    if (m_menuBar)
        m_menuBar->setGeometry(inner.left(), inner.top(), inner.width(), menuHeight);
    m_surface->setGeometry(inner.left(), inner.top() + menuHeight, inner.width(), inner.height() - menuHeight);
}

void FormWindow::paintEvent(QPaintEvent*)
{
    if (!m_titleBar)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), TitleBar::colour(isActiveWindow()));
}

void FormWindow::mousePressEvent(QMouseEvent* event)
{
    // Only the frame is the window's own: every other point has a child.
    if (m_titleBar && event->button() == Qt::LeftButton && windowHandle())
        if (const Qt::Edges edges = TitleBar::edgesAt(*this, event->position().toPoint())) {
            windowHandle()->startSystemResize(edges);
            return;
        }
    QWidget::mousePressEvent(event);
}

void FormWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_titleBar)
        return QWidget::mouseMoveEvent(event);
    const Qt::Edges edges = TitleBar::edgesAt(*this, event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge), vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        setCursor(bool(edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    else if (horizontal)
        setCursor(Qt::SizeHorCursor);
    else if (vertical)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void FormWindow::changeEvent(QEvent* event)
{
    // The frame goes grey with the title bar, which shows the title.
    if (m_titleBar && event->type() == QEvent::ActivationChange)
        update();
    if (m_titleBar && event->type() == QEvent::WindowTitleChange)
        m_titleBar->update();
    QWidget::changeEvent(event);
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
    // The toolkit was told to draw no title bar of its own (Qt 6.4 reads
    // QT_WAYLAND_DISABLE_WINDOWDECORATION once, at the first window); a
    // toolkit that draws one all the same puts its frame around this one.
    if (m_titleBar && windowHandle() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        && !windowHandle()->frameMargins().isNull())
        sayOnStandardError("the toolkit draws a title bar of its own around the program's: the windows show two");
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

bool FormWindow::moveFocusOnKey(const FormButton& on, const QKeyEvent& event)
{
    // Typing on an element button moves the focus to the element the
    // letters name; a pause starts a new search, and a letter that extends
    // none starts one of its own.
    const windows::Control& control = on.description();
    if (windows::elementButton(description(), control.name)) {
        if (const auto letters = typedLetters(event)) {
            TypedSearch& search = m_typed;
            if (search.at != &on || !search.sinceLast.isValid() || search.sinceLast.elapsed() > typingPauseMs)
                search.letters.clear();
            search.sinceLast.start();
            std::string_view to = windows::elementTypedTo(description(), search.letters + *letters);
            // A letter typed again that extends nothing cycles through the
            // elements it finds alone, as in the desktop's lists.
            const bool again = letters->size() == 1 && !search.letters.empty()
                && std::ranges::all_of(search.letters, [&](char c) { return sameLetter(c, letters->front()); });
            if (!to.empty()) {
                search.letters += *letters;
            } else if (again) {
                to = windows::elementTypedAfter(description(), *letters, control.name);
                search.letters += *letters;
            } else {
                search.letters = *letters;
                to = windows::elementTypedTo(description(), search.letters);
            }
            QWidget* target = to.empty() ? nullptr : widgetNamed(to);
            if (target)
                target->setFocus(Qt::TabFocusReason);
            search.at = target ? target : &on;
            return true;
        }
    }
    // On an element button the arrows follow the grid; on any other button
    // they keep stepping through the focus order.
    if (const auto move = gridMoveOf(event)) {
        if (const auto to = windows::moveOnGrid(description(), control.name, *move); !to.empty()) {
            if (QWidget* target = widgetNamed(to))
                target->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void FormWindow::markSelected(std::string_view control)
{
    // The button whose element the panel shows says so first in its
    // description; a screen reader reads the changed description of the
    // focused button, so a selection is heard as it is made.
    auto describe = [this](std::string_view name, bool selected) {
        if (QWidget* button = widgetNamed(name))
            button->setAccessibleDescription(qs(windows::elementDescription(description(), name, selected)));
    };
    if (m_selected == control) {
        // Selecting the shown element again changes no description, so
        // nothing would be heard: the same description is told once more.
        if (QWidget* button = widgetNamed(control)) {
            QAccessibleEvent again(button, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&again);
        }
        return;
    }
    if (!m_selected.empty())
        describe(m_selected, false);
    m_selected = control;
    describe(m_selected, true);
}

void FormWindow::noteFocus(QWidget* now)
{
    if (!now || now->window() != this || !(dynamic_cast<FormButton*>(now) || dynamic_cast<TextBox*>(now)))
        return;
    m_lastFocused = now->objectName().toStdString();
    if (const auto region = windows::regionOf(description(), m_lastFocused))
        m_lastInRegion[static_cast<std::size_t>(*region)] = m_lastFocused;
}

void FormWindow::focusControl(std::string_view name)
{
    if (QWidget* target = name.empty() ? nullptr : widgetNamed(name))
        target->setFocus(Qt::TabFocusReason);
}

void FormWindow::openFirstMenu()
{
    // F10 opens the first drop-down with its first item chosen, as Alt with
    // the menu's letter does, and in the same keyboard mode of the bar, in
    // which Left and Right move along the bar and Esc goes back to the
    // control that had the focus. The toolkit offers that mode to no call;
    // its bar (Qt 6.4, QMenuBar::eventFilter, which watches the bar's
    // window) enters it on Alt pressed and let go alone, which the window is
    // sent here as a keyboard sends it: shortcut override, press, release.
    if (!m_menuBar)
        return;
    const auto actions = m_menuBar->actions();
    const auto first = std::ranges::find_if(actions, [](const QAction* a) { return a->menu() != nullptr; });
    if (first == actions.end())
        return;
    if (!m_menuBar->hasFocus()) {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &override);
        QCoreApplication::sendEvent(this, &press);
        QCoreApplication::sendEvent(this, &release);
        if (!m_menuBar->hasFocus()) {
            static const bool said = (sayOnStandardError("F10 opens the menu outside the menu bar's keyboard mode: "
                                                         "the toolkit's menu bar no longer takes Alt as Qt 6.4 did"),
                true);
            (void)said;
        }
    }
    m_menuBar->setActiveAction(*first);
    QMenu* drop = (*first)->menu();
    if (!drop->actions().isEmpty())
        drop->setActiveAction(drop->actions().constFirst());
}

void FormWindow::focusLastControl()
{
    QWidget* to = m_lastFocused.empty() ? nullptr : widgetNamed(m_lastFocused);
    if (!to && !m_focusOrder.empty())
        to = m_focusOrder.front();
    if (to)
        to->setFocus(Qt::MenuBarFocusReason);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Esc on the menu bar hands the focus back to the control that had it.
    // The toolkit (Qt 6.4, QMenuBar) does so only while the bar is in its
    // keyboard mode and knows that control; otherwise the bar keeps the
    // focus, and there arrows and Enter do nothing. Once the bar has had
    // the key, a focus it kept goes back to the control last focused.
    if (watched == m_menuBar && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !QApplication::activePopupWidget()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_detached && m_menuBar && m_menuBar->hasFocus())
                    focusLastControl();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool FormWindow::moveBetweenRegions(const QKeyEvent& event)
{
    const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_F6 && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        // From the menu bar, or from a control in no region, F6 goes to the
        // grid.
        const QWidget* focused = QApplication::focusWidget();
        std::optional<windows::Region> from;
        if (focused && focused->window() == this)
            from = windows::regionOf(description(), focused->objectName().toStdString());
        const windows::Region to = windows::nextRegion(from, modifiers == Qt::ShiftModifier);
        const std::string& last = m_lastInRegion[static_cast<std::size_t>(to)];
        const std::string_view entry = windows::regionEntry(description(), to, last);
        focusControl(entry);
        return !entry.empty();
    }
    if ((event.key() == Qt::Key_Home || event.key() == Qt::Key_End) && modifiers == Qt::ControlModifier) {
        const std::string_view to
            = event.key() == Qt::Key_Home ? windows::firstElement(description()) : windows::lastElement(description());
        focusControl(to);
        return !to.empty();
    }
    return false;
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
    // Keys the buttons, the boxes and the menu bar leave unused come here.
    if (!m_detached && moveBetweenRegions(*event))
        return;
    if (!m_detached && event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        openFirstMenu();
        return;
    }
    // A dialog closes on Esc as it does from its title bar, which for the
    // About windows is what their OK button does. A main window gives Esc to
    // no button: Esc is how a user backs out, and clicking Cr, the button
    // its description flags as the cancel button, would replace the panel.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && !m_detached && description().dialog) {
        close();
        return;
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
