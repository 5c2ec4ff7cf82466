// Access keys matched by the key pressed, in any keyboard group.
#include "runtime/AccessKeys.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace runtime {

namespace {
    // The character a keysym types, for the keysyms access keys are made
    // of: Latin-1, Thai and those that name a Unicode character.
    std::optional<char32_t> characterOf(xcb_keysym_t keysym)
    {
        if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
            return keysym;
        if (keysym >= 0xda1 && keysym <= 0xdf9)
            return keysym + 0x60; // Thai: U+0E01 onwards in the same order.
        if (keysym >= 0x1000100 && keysym <= 0x110ffff)
            return keysym - 0x1000000;
        return std::nullopt;
    }

    // The letters and digits of a US keyboard by X key code (the kernel's
    // key code plus 8, as X servers on Linux number keys).
    std::optional<char32_t> usKeyboardCharacter(unsigned keyCode)
    {
        constexpr struct {
            unsigned first;
            std::string_view characters;
        } rows[] = { { 10, "1234567890" }, { 24, "qwertyuiop" }, { 38, "asdfghjkl" }, { 52, "zxcvbnm" } };
        for (const auto& row : rows)
            if (keyCode >= row.first && keyCode < row.first + row.characters.size())
                return static_cast<char32_t>(row.characters[keyCode - row.first]);
        return std::nullopt;
    }

    bool latinLetterOrDigit(char32_t c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }

    // The access key of an action's text, upper case, or 0.
    char32_t accessKeyOf(const QAction* action)
    {
        if (!action->isVisible() || !action->isEnabled() || action->isSeparator())
            return 0;
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        return mnemonic.isEmpty() ? 0 : static_cast<char32_t>(mnemonic[0].key());
    }

    char32_t upper(char32_t c) { return QChar::toUpper(c); }

    // The first action whose access key the key gives in some group.
    QAction* actionForKey(const QList<QAction*>& actions, unsigned keyCode)
    {
        for (const char32_t c : charactersOfKey(keyCode))
            for (QAction* action : actions)
                if (const char32_t key = accessKeyOf(action); key != 0 && key == upper(c))
                    return action;
        return nullptr;
    }

    bool hasAccessKey(const QList<QAction*>& actions, const QString& text)
    {
        if (text.size() != 1)
            return false;
        const char32_t typed = upper(text.at(0).unicode());
        return std::ranges::any_of(actions, [typed](const QAction* a) { return accessKeyOf(a) == typed; });
    }
}

std::vector<char32_t> charactersOfKey(unsigned keyCode)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || keyCode < 8 || keyCode > 255)
        return {};
    xcb_connection_t* connection = x11->connection();
    // Asked at each use, so that a keyboard map changed meanwhile counts.
    // The core map lists each key's keysyms group by group.
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(keyCode), 1), nullptr);
    std::vector<char32_t> characters;
    if (reply) {
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
        const int count = xcb_get_keyboard_mapping_keysyms_length(reply);
        for (int i = 0; i < count; ++i)
            if (const auto c = characterOf(keysyms[i]); c && std::ranges::find(characters, *c) == characters.end())
                characters.push_back(*c);
        std::free(reply);
    }
    if (std::ranges::none_of(characters, latinLetterOrDigit))
        if (const auto c = usKeyboardCharacter(keyCode))
            characters.push_back(*c);
    return characters;
}

bool AccessKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window system's own presses: a press sent here is one this
    // filter made, or a program's.
    if (event->type() != QEvent::KeyPress || !event->spontaneous())
        return false;
    auto* press = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const Qt::KeyboardModifiers modifiers = press->modifiers();
    const unsigned keyCode = press->nativeScanCode();

    // An open menu, or the menu bar while it has the keyboard, takes a
    // letter with no modifier but Shift or Alt, as the toolkit's own do.
    const bool plain = (modifiers & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier)) == 0;
    if ((qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) && plain) {
        const QList<QAction*> actions = widget->actions();
        if (press->text().isEmpty() || hasAccessKey(actions, press->text()))
            return false;
        QAction* action = actionForKey(actions, keyCode);
        if (!action)
            return false;
        const char32_t key = accessKeyOf(action);
        QKeyEvent same(QEvent::KeyPress, static_cast<int>(key), modifiers, QString::fromUcs4(&key, 1).toLower());
        QCoreApplication::sendEvent(widget, &same);
        return true;
    }

    // Alt and a key the window's shortcuts did not take: a menu's title.
    if ((modifiers & ~Qt::ShiftModifier) != Qt::AltModifier)
        return false;
    auto* menuBar = widget->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!menuBar || !menuBar->isVisible())
        return false;
    QAction* action = actionForKey(menuBar->actions(), keyCode);
    if (!action)
        return false;
    menuBar->setActiveAction(action);
    return true;
}

} // namespace runtime
