/*
 * Drives the program's Qt runtime with random user input (clicks, double clicks, drags, keys,
 * typing, input-method commits, pastes, menu triggers and window closes) and checks its state
 * after each event against a model of which windows should be loaded. Monkey::run starts a
 * runtime, then repeats sendOne, settle and checkAfterEvent, and starts a new program whenever the
 * old one ends. observe connects every button and named action of a window, and installs the close
 * filter on it, so that clicks and closes are recorded as Happenings in the order they occur.
 * checkAfterEvent replays those Happenings through apply to update the Model, and check then
 * compares the runtime, the top-level widgets and the text boxes with that model. Every action is
 * logged to a file-level Journal of the last twenty lines, which is attached to the failure
 * message.
 */
#include "Monkey.h"

#include "RuntimeFixture.h"

#include "Texts.h"
#include "app/Project.h"
#include "catalogue/Catalogue.h"
#include "runtime/FormWindow.h"
#include "runtime/QtRuntime.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace monkey {

using zvtest::settle;

namespace {

    // The window kinds the monkey looks up in the runtime; live(), startProgram, checkAfterEvent
    // and the visible-window count in check all scan these names in this order, so a kind left out
    // here is never targeted or counted.
    constexpr std::array<std::string_view, 4> kinds { "Form1", "About", "Form2", "Form3" };
    // The order matters: check pairs textBoxes[i] with an element's name, number, weight, melting
    // and boiling texts in that order.
    constexpr std::array<std::string_view, 5> textBoxes { "txt1", "txt2", "txt3", "txt4", "txt5" };
    // Targets of Act::Swatch; apply gives clicks on them no effect, so after such a click the
    // loaded windows must stay as they were.
    constexpr std::array<std::string_view, 3> swatches { "Command107", "Command108", "Command113" };

    // The two main windows hold the element buttons and text boxes; the other kinds (About and
    // Form3) are unloaded by their Command1.
    bool isMainWindow(std::string_view kind) { return kind == "Form1" || kind == "Form2"; }

    std::string str(const QString& s) { return s.toStdString(); }

    // A short picture of a text for the event log: its length and its first
    // code units, since most of them do not print.
    std::string summary(const QString& text)
    {
        // For example, "abc" gives "3 units 0061 0062 0063", and a text of eight units lists its
        // first six codes followed by " ...".
        std::string out = std::to_string(text.size()) + " units";
        // Each entry is a space plus at most four hex digits plus the terminator, which is six
        // bytes, because a UTF-16 unit never exceeds FFFF.
        char unit[8];
        for (qsizetype i = 0; i < text.size() && i < 6; ++i) {
            std::snprintf(unit, sizeof unit, " %04X", static_cast<unsigned>(text.at(i).unicode()));
            out += unit;
        }
        return out + (text.size() > 6 ? " ..." : "");
    }

    // The last events, kept where a crash handler can still reach them.
    class Journal {
    public:
        // Resetting the counter is enough, because text() reads only the last min(m_next, 20)
        // slots, so the stale strings are never shown.
        void clear() { m_next = 0; }
        // m_next counts every line ever added, and taking it modulo 20 overwrites the oldest slot
        // once the ring is full.
        void add(std::string line) { m_lines[m_next++ % m_lines.size()] = std::move(line); }
        [[nodiscard]] std::string text() const
        {
            std::string out;
            // Worked example: after 25 adds, count is 20 and i runs from 5 to 24, which reads
            // slots 5 to 19 and then 0 to 4, so the lines come oldest first.
            const std::size_t count = std::min(m_next, m_lines.size());
            for (std::size_t i = m_next - count; i < m_next; ++i)
                out.append("  ").append(m_lines[i % m_lines.size()]).append("\n");
            return out;
        }

    private:
        std::array<std::string, 20> m_lines;
        std::size_t m_next = 0;
    };
    // The journal sits at file scope rather than inside a Monkey, so recentEvents can read it
    // independently of any Monkey object; run clears it at the start.
    Journal journal;

    // What a user does. Weights are per ten thousand events: element clicks
    // and keys dominate, since they are cheap and reach the most code; window
    // switches and About windows build whole windows and stay at a few per
    // cent; Exit and File > Exit end the program and stay rare.
    // clang-format off
    enum class Act {
        Element, Swatch, TextBox, Point, MenuBar, Language, AboutMenu, AboutOk, Exit, MenuExit, FileMenu,
        OtherButton, DoubleClick, DragAway, Burst,
        Tab, Backtab, Space, Enter, Escape, AltLetter, EditKey, Type, Paste, Insert,
        Close, Activate,
    };
    struct Weighted {
        Act act;
        int weight;
    };
    // sendOne draws a number below totalWeight and walks this table, so each act's chance is its
    // weight divided by the sum of all weights; adding or reweighting an act changes every other
    // act's share.
    constexpr Weighted mix[] = {
        // The mouse and the menus.
        { Act::Element, 2600 }, { Act::Swatch, 150 }, { Act::TextBox, 300 }, { Act::Point, 900 },
        { Act::MenuBar, 60 }, { Act::Language, 100 }, { Act::AboutMenu, 100 }, { Act::AboutOk, 150 },
        { Act::Exit, 1 }, { Act::MenuExit, 1 }, { Act::FileMenu, 5 }, { Act::OtherButton, 100 },
        { Act::DoubleClick, 100 }, { Act::DragAway, 100 }, { Act::Burst, 100 },
        // The keyboard and text.
        { Act::Tab, 700 }, { Act::Backtab, 350 }, { Act::Space, 500 }, { Act::Enter, 350 }, { Act::Escape, 150 },
        { Act::AltLetter, 250 }, { Act::EditKey, 300 }, { Act::Type, 600 }, { Act::Paste, 150 }, { Act::Insert, 100 },
        // The windows themselves.
        { Act::Close, 10 }, { Act::Activate, 150 },
    };
    // clang-format on
    constexpr int totalWeight = [] {
        // The lambda is invoked immediately at compile time, so totalWeight always matches mix
        // without being kept up to date by hand.
        int sum = 0;
        for (const Weighted& w : mix)
            sum += w.weight;
        return sum;
    }();

    // Something the program reacts to, in the order it happened: a click a
    // button or menu item reported (its clicked or triggered signal) or a
    // close of a window through the platform.
    struct Happening {
        // Click covers both a button's clicked signal and an action's triggered signal; Close
        // covers a close event seen by CloseWatcher.
        enum What { Click, Close } what;
        const runtime::FormWindow* window; // identity only, never dereferenced
        // The window's objectName when the happening was recorded; apply uses it to look up the
        // model's current window of that kind.
        std::string kind;
        // The objectName of the button or action; it stays empty for a Close.
        std::string control;
    };

    // Reports each close event a window receives, before the window handles
    // it: closes through the platform arrive as these, whether sent at once
    // or queued.
    class CloseWatcher final : public QObject {
    public:
        // The callback receives the watched object; Monkey's callback casts it to a FormWindow,
        // which holds because the filter is only installed by observe.
        explicit CloseWatcher(std::function<void(QObject*)> onClose)
            : m_onClose(std::move(onClose))
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Close)
                m_onClose(watched);
            // Returning false only observes the event, so the window still handles and may accept
            // or refuse the close itself.
            return false;
        }

    private:
        std::function<void(QObject*)> m_onClose;
    };

    // What the program must look like after the events so far.
    struct Model {
        // The kinds that must be loaded; check compares this set with the runtime's loadedWindows.
        std::set<std::string> loaded;
        // Set when the last loaded window is unloaded or when Exit runs; after that, apply ignores
        // every further happening.
        bool ended = false;
        // The window object the runtime holds live for each loaded kind;
        // nullptr for one loaded during the current event, which the monkey
        // has not met yet. Clicks and closes from any other window object
        // must have no effect.
        std::map<std::string, const runtime::FormWindow*> current;
    };

    // Runs one random session: each call to run builds a fresh model and runtime, and all random
    // choices come from m_random.
    class Monkey {
    public:
        Monkey(std::uint64_t seed, bool trace)
            : m_random(seed)
            , m_trace(trace)
        {
        }
        // Sends up to `events` events, stops at the first failure, and returns the counts together
        // with a failure message that carries the journal.
        Outcome run(long events);

    private:
        // Creates the runtime, resets the model to Form1 only, checks the first state and observes
        // the windows that started.
        void startProgram();
        void stopProgram();

        // Picks one act from mix and performs it; the checking happens afterwards, in run.
        void sendOne();
        void log(const std::string& what);

        // Targets.
        std::vector<runtime::FormWindow*> live(bool mainOnly) const;
        runtime::FormWindow* anyWindow();
        runtime::FormWindow* mainWindow();
        runtime::FormWindow* aboutWindow();
        QPoint pointIn(const QWidget*);

        // Input.
        void activate(QWidget* window);
        void click(QWidget* target, QPoint at, Qt::MouseButton = Qt::LeftButton);
        void clickNamed(runtime::FormWindow*, std::string_view control);
        QWindow* keyboardWindow();
        void key(int key, Qt::KeyboardModifiers = Qt::NoModifier, const QString& text = {}, int repeats = 0);
        void heldKey(const char* name, int key, Qt::KeyboardModifiers, const QString& text);
        void pointAnywhere();
        void typeInto(runtime::FormWindow*);
        void pasteInto(runtime::FormWindow*);
        void queueClicks();

        // Checks.
        void observe(runtime::FormWindow*);
        // Updates the model for one happening, and collects into its output arguments the kinds
        // newly loaded and the element last selected per kind.
        void apply(
            const Happening&, std::set<std::string>& fresh, std::map<std::string, const catalogue::Element*>& selected);
        void unload(const std::string& kind);
        void show(const std::string& kind, std::set<std::string>& fresh);
        void checkAfterEvent();
        void check(
            const std::set<std::string>& fresh, const std::map<std::string, const catalogue::Element*>& selected);
        void checkNoWindowLeft();
        void fail(const std::string& message)
        {
            // Only the first failure is kept, so the message names the earliest problem rather
            // than its consequences.
            if (m_failure.empty())
                m_failure = message;
        }

        // The source of every choice: the act, the window, the point, the text and the repeats.
        Random m_random;
        bool m_trace;
        // The 1-based number of the current event; it is 0 while the first program starts, so the
        // start is logged as "#0".
        long m_event = 0;
        // Destroyed in stopProgram and rebuilt in startProgram; it is null between an end and a
        // restart.
        std::unique_ptr<runtime::QtRuntime> m_runtime;
        Model m_model;
        // The live window object of each kind after the previous event; check uses it to detect a
        // window that stayed loaded but was replaced by a new object.
        std::map<std::string, const runtime::FormWindow*> m_liveBefore;
        // Filled by signal connections and the close watcher while an event is processed, and
        // emptied by checkAfterEvent.
        std::vector<Happening> m_happenings;
        // The pointer is kept only for identity, so that apply can tell a close of the current
        // window from a close of an already unloaded one of the same kind.
        CloseWatcher m_closeWatcher { [this](QObject* window) {
            m_happenings.push_back(
                { Happening::Close, static_cast<runtime::FormWindow*>(window), str(window->objectName()), {} });
        } };
        // Collected through the runtime's error reporter; check fails on the first of them.
        std::vector<std::string> m_errors;
        std::string m_failure;
    };

    // ---- The program's life ------------------------------------------------

    void Monkey::startProgram()
    {
        // Every program start gets its own runtime, so nothing survives from a program that ended.
        m_runtime = std::make_unique<runtime::QtRuntime>(app::windowTable());
        m_runtime->setErrorReporter([this](const std::string& message) { m_errors.push_back(message); });
        // Matches what start shows, which is Form1 loaded with nothing ended and no current
        // windows yet.
        m_model = { { "Form1" }, false, {} };
        m_liveBefore.clear();
        m_happenings.clear();
        log("the program starts");
        m_runtime->start();
        // Lets queued and deferred work from the start run before anything is checked.
        settle();
        // Form1 is passed as fresh, so its text boxes must start empty.
        check({ "Form1" }, {});
        // Observing happens after the first check, so the start itself records no happenings.
        for (std::string_view kind : kinds)
            if (runtime::FormWindow* window = m_runtime->liveWindow(kind)) {
                m_liveBefore[std::string(kind)] = window;
                m_model.current[std::string(kind)] = window;
                observe(window);
            }
    }

    void Monkey::stopProgram()
    {
        // Destroying the runtime should take its windows with it; settle runs the deferred
        // deletions before the check for leftovers.
        m_runtime.reset();
        settle();
        checkNoWindowLeft();
    }

    Outcome Monkey::run(long events)
    {
        // Clearing the journal and the clipboard keeps a run from seeing text left behind by an
        // earlier run in the same process.
        journal.clear();
        QGuiApplication::clipboard()->clear();
        Outcome outcome;
        startProgram();
        ++outcome.programsStarted;
        // The loop stops at the first failure, so m_event then names the event that failed.
        for (long i = 0; i < events && m_failure.empty(); ++i) {
            m_event = i + 1;
            sendOne();
            settle();
            checkAfterEvent();
            outcome.eventsSent = m_event;
            // A new program starts only if events remain, so a finished run never leaves a fresh
            // program that was never exercised.
            if (m_failure.empty() && m_runtime->ended()) {
                stopProgram();
                if (i + 1 < events && m_failure.empty()) {
                    startProgram();
                    ++outcome.programsStarted;
                }
            }
        }
        // After an end with no events left, m_runtime is already null; after a failure it still
        // exists and is stopped here.
        if (m_runtime)
            stopProgram();
        if (!m_failure.empty())
            outcome.failure
                = "after event #" + std::to_string(m_event) + ": " + m_failure + "\nlast events:\n" + journal.text();
        return outcome;
    }

    void Monkey::log(const std::string& what)
    {
        // The log line looks like "#12 Form1: click at 30,40 on Command5".
        std::string line = "#" + std::to_string(m_event) + " " + what;
        // With tracing on, each line goes to stderr immediately, so it is visible even if the
        // process dies before a report.
        if (m_trace)
            std::fprintf(stderr, "%s\n", line.c_str());
        journal.add(std::move(line));
    }

    // ---- Targets -----------------------------------------------------------

    std::vector<runtime::FormWindow*> Monkey::live(bool mainOnly) const
    {
        // The windows come in the order of kinds, with only Form1 and Form2 included when mainOnly
        // is set.
        std::vector<runtime::FormWindow*> windows;
        for (std::string_view kind : kinds)
            if (runtime::FormWindow* window = m_runtime->liveWindow(kind))
                if (!mainOnly || isMainWindow(kind))
                    windows.push_back(window);
        return windows;
    }

    runtime::FormWindow* Monkey::anyWindow()
    {
        // Main windows have a hundred times the controls of an About window,
        // so the user spends most of the time in them.
        const auto mains = live(true);
        // A 75 per cent bias towards a main window applies only when one is loaded; otherwise the
        // pick is among all live windows.
        if (!mains.empty() && m_random.percent(75))
            return mains[m_random.below(mains.size())];
        const auto all = live(false);
        return all[m_random.below(all.size())];
    }

    runtime::FormWindow* Monkey::mainWindow()
    {
        const auto mains = live(true);
        // Null when only About or Form3 windows are loaded; every caller in sendOne then falls
        // back to pointAnywhere.
        return mains.empty() ? nullptr : mains[m_random.below(mains.size())];
    }

    runtime::FormWindow* Monkey::aboutWindow()
    {
        // Collects the non-main windows, which are About and Form3.
        std::vector<runtime::FormWindow*> abouts;
        for (runtime::FormWindow* window : live(false))
            if (!isMainWindow(str(window->objectName())))
                abouts.push_back(window);
        return abouts.empty() ? nullptr : abouts[m_random.below(abouts.size())];
    }

    QPoint Monkey::pointIn(const QWidget* widget)
    {
        // The max(1, …) keeps the bound positive for a widget of zero width or height.
        return { m_random.below(std::max(1, widget->width())), m_random.below(std::max(1, widget->height())) };
    }

    // ---- Input -------------------------------------------------------------

    void Monkey::activate(QWidget* window)
    {
        // A window manager activates the window the user clicks into; the
        // offscreen platform has none, so the monkey does it.
        if (dynamic_cast<runtime::FormWindow*>(window) && QApplication::activeWindow() != window) {
            // settle delivers the activation before the input that follows it.
            window->activateWindow();
            settle();
        }
    }

    void Monkey::click(QWidget* target, QPoint at, Qt::MouseButton button)
    {
        QWidget* top = target->window();
        // QTest::mouseClick on the QWindow takes a point in top-level coordinates, so the target's
        // point is mapped up to the window.
        const QPoint p = target->mapTo(top, at);
        // Named by what lies under the point, which is what gets the click.
        const QWidget* hit = top->childAt(p);
        // A null hit means the point is on the window itself; an unnamed child is named by its
        // class.
        const std::string under = !hit    ? "the window"
            : hit->objectName().isEmpty() ? hit->metaObject()->className()
                                          : str(hit->objectName());
        log(str(top->objectName()) + ": " + (button == Qt::LeftButton ? "click" : "other-button click") + " at "
            + std::to_string(p.x()) + "," + std::to_string(p.y()) + " on " + under);
        activate(top);
        // A window with no native handle receives no click, although the log line has already been
        // written.
        if (QWindow* window = top->windowHandle())
            QTest::mouseClick(window, button, Qt::NoModifier, p);
    }

    void Monkey::clickNamed(runtime::FormWindow* window, std::string_view control)
    {
        QWidget* target = window->widgetNamed(control);
        click(target, pointIn(target));
    }

    QWindow* Monkey::keyboardWindow()
    {
        // Keys go to the active window, or to its open menu.
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        // The active window counts only if it is the one the runtime holds live for its kind; a
        // window being unloaded can still be active.
        if (QWidget* active = QApplication::activeWindow())
            if (auto* form = dynamic_cast<runtime::FormWindow*>(active))
                if (m_runtime->liveWindow(str(form->objectName())) == form)
                    return form->windowHandle();
        // With no usable active window, one is picked and activated so that the key has a
        // recipient.
        QWidget* window = anyWindow();
        activate(window);
        return window->windowHandle();
    }

    void Monkey::key(int key, Qt::KeyboardModifiers modifiers, const QString& text, int repeats)
    {
        // Any key may destroy the window (for example Escape or Enter on a dialog, or Exit), so
        // every later send first checks the guarded pointer.
        QPointer<QWindow> window = keyboardWindow();
        if (!window)
            return;
        // The modifier keys go down before the key and come up after it, as
        // on a keyboard, so that shortcuts and mnemonics see them held.
        constexpr std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
            { Qt::ShiftModifier, Qt::Key_Shift },
            { Qt::ControlModifier, Qt::Key_Control },
            { Qt::AltModifier, Qt::Key_Alt },
        };
        // held grows as each modifier goes down: for Ctrl+Shift, Shift is pressed with no
        // modifiers and Control with Shift; the key then goes with both, and the releases run in
        // reverse, Control with Shift held and then Shift with none.
        Qt::KeyboardModifiers held;
        for (const auto& [flag, modifierKey] : modifierKeys)
            if (window && (modifiers & flag)) {
                qt_handleKeyEvent(window, QEvent::KeyPress, modifierKey, held);
                held |= flag;
            }
        if (window)
            qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
        // A key held down repeats as release and press pairs marked as
        // repeats, as the X server sends them.
        for (int i = 0; i < repeats && window; ++i) {
            // The trailing true marks these as auto-repeat events.
            qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, true);
            if (window)
                qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, true);
        }
        if (window)
            qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
        for (auto m = std::rbegin(modifierKeys); m != std::rend(modifierKeys); ++m)
            if (window && (modifiers & m->first)) {
                held &= ~m->first;
                qt_handleKeyEvent(window, QEvent::KeyRelease, m->second, held);
            }
    }

    void Monkey::heldKey(const char* name, int code, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        // Now and then the key is held long enough to repeat.
        const int repeats = m_random.percent(20) ? 1 + m_random.below(3) : 0;
        log(std::string(name) + (repeats ? " held for " + std::to_string(repeats) + " repeats" : ""));
        key(code, modifiers, text, repeats);
    }

    void Monkey::pointAnywhere()
    {
        runtime::FormWindow* window = anyWindow();
        click(window, pointIn(window));
    }

    // The key code a keyboard sends with a character: the letter's code for
    // ASCII, the character's own code for printable others, none for the
    // rest.
    int keyCodeOf(const QString& text)
    {
        // Text of more than one unit, such as a surrogate pair, gets no key code.
        if (text.size() != 1)
            return Qt::Key_unknown;
        const char16_t c = text.at(0).unicode();
        // Qt's letter keys use the uppercase codes, so "q" maps to Key_A + 16, which is Key_Q, and
        // not to 0x71.
        if (c >= u'a' && c <= u'z')
            return Qt::Key_A + (c - u'a');
        // Other printable ASCII already matches Qt's key codes: "Q" gives 0x51 = Key_Q and "5"
        // gives 0x35 = Key_5.
        if (c >= 0x20 && c < 0x7F)
            return c;
        // "é" gives the code of "É", 0xC9, which is Key_Eacute.
        return text.at(0).isPrint() ? int { text.at(0).toUpper().unicode() } : int { Qt::Key_unknown };
    }

    void Monkey::typeInto(runtime::FormWindow* window)
    {
        // Clicking a text box first gives it focus, so the keys or the input-method events that
        // follow land in it.
        clickNamed(window, textBoxes[m_random.below(textBoxes.size())]);
        if (m_random.percent(70)) {
            // In 70 per cent of cases, 1 + below(8) single characters are typed as key events; the
            // rest go through the input-method path below.
            const int count = 1 + m_random.below(8);
            for (int i = 0; i < count; ++i) {
                const QString c = randomCharacter(m_random);
                log("type " + summary(c));
                key(keyCodeOf(c), Qt::NoModifier, c);
            }
            return;
        }
        // An input method composes, then commits, as Thai input methods do.
        QWidget* focus = QApplication::focusWidget();
        // The click may have left focus on a widget that takes no input-method events, and then
        // nothing is sent.
        if (!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled))
            return;
        const QString text = randomText(m_random, 1 + m_random.below(32));
        log("input method commits " + summary(text));
        // The preedit event may destroy the widget, so the commit is sent only if it still exists.
        QPointer<QWidget> target = focus;
        // Composes the first three units as a preedit with no attributes; the commit then replaces
        // the preedit with the whole text, for example ten units after a preedit of three.
        QInputMethodEvent compose(text.left(3), {});
        QApplication::sendEvent(target, &compose);
        if (!target)
            return;
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(target, &commit);
    }

    void Monkey::pasteInto(runtime::FormWindow* window)
    {
        clickNamed(window, textBoxes[m_random.below(textBoxes.size())]);
        // Selecting everything first makes 30 per cent of the pastes replace the contents rather
        // than insert at the cursor.
        if (m_random.percent(30)) {
            log("Ctrl+A");
            key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        }
        const QString text = randomText(m_random, randomPasteLength(m_random));
        log("Ctrl+V pastes " + summary(text));
        // The clipboard is set just before Ctrl+V, so the paste gets exactly this text.
        QGuiApplication::clipboard()->setText(text);
        key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    }

    void Monkey::queueClicks()
    {
        // A busy program finds several clicks waiting, each aimed at the
        // window that was under the pointer when the user clicked, although
        // the first of them may already have unloaded that window. They are
        // posted together and delivered in one go. The targets favour the
        // buttons that unload and load windows; now and then the title bar's
        // close button is among them.
        const int count = 2 + m_random.below(3);
        std::string line = "queued clicks:";
        for (int i = 0; i < count; ++i) {
            runtime::FormWindow* window = anyWindow();
            QWidget* target = nullptr;
            QPoint at;
            // Roll 0 aims at the About item of the chosen window's menu bar, roll 1 at Command1 of
            // an About or Form3 window if one is live, and anything else (including roll 1 with no
            // such window) at a random FormButton of the chosen window.
            const int roll = m_random.below(3);
            if (m_random.percent(5)) {
                // The close button of the title bar.
                line += " close " + str(window->objectName());
                // The event is posted rather than sent, so it queues in order with the posted
                // clicks; the widget's resulting close event then passes through CloseWatcher.
                QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
                continue;
            }
            if (roll == 0 && window->menuBar()) {
                target = window->menuBar();
                // Aims at the centre of the mAbout action's rectangle in the menu bar.
                at = window->menuBar()->actionGeometry(window->findChild<QAction*>(QStringLiteral("mAbout"))).center();
            } else if (runtime::FormWindow* about = roll == 1 ? aboutWindow() : nullptr) {
                window = about;
                target = about->widgetNamed("Command1");
                at = pointIn(target);
            } else {
                const auto buttons = window->findChildren<runtime::FormButton*>();
                target = buttons[m_random.below(buttons.size())];
                at = pointIn(target);
            }
            line += " " + str(window->objectName()) + "." + str(target->objectName()) + "@" + std::to_string(at.x())
                + "," + std::to_string(at.y());
            // queueClick only posts the press and release; they are delivered together by the
            // settle in run.
            queueClick(target, at);
        }
        log(line);
    }

    void Monkey::sendOne()
    {
        // For example, a roll of 2700 is past Element (2600), leaves 100, and lands in Swatch
        // (150).
        int roll = m_random.below(totalWeight);
        // A roll is always below totalWeight, so the loop always replaces this default.
        Act act = mix[0].act;
        for (const Weighted& w : mix) {
            if (roll < w.weight) {
                act = w.act;
                break;
            }
            roll -= w.weight;
        }
        // The main window is chosen before the act is known, so this draw happens on every event,
        // even for acts that do not use it.
        runtime::FormWindow* main = mainWindow();
        switch (act) {
        case Act::Element:
            if (!main)
                return pointAnywhere();
            // A click on a catalogue element should fill the main window's text boxes with that
            // element's fields; apply records it as selected.
            return clickNamed(main, catalogue::all()[m_random.below(catalogue::all().size())].control);
        case Act::Swatch:
            if (!main)
                return pointAnywhere();
            return clickNamed(main, swatches[m_random.below(swatches.size())]);
        case Act::TextBox:
            if (!main)
                return pointAnywhere();
            return clickNamed(main, textBoxes[m_random.below(textBoxes.size())]);
        case Act::Point:
            return pointAnywhere();
        case Act::MenuBar:
            if (!main)
                return pointAnywhere();
            return click(main->menuBar(), pointIn(main->menuBar()));
        case Act::Language:
            if (!main)
                return pointAnywhere();
            // Command114 switches Form1 to Form2 and Command115 switches Form2 to Form1; each
            // button has no effect in the other window.
            return clickNamed(main, m_random.percent(50) ? "Command114" : "Command115");
        case Act::AboutMenu: {
            if (!main)
                return pointAnywhere();
            QAction* about = main->findChild<QAction*>(QStringLiteral("mAbout"));
            // Half of the time the action is triggered directly, with no mouse event and no
            // activation; otherwise the menu bar item is clicked.
            if (m_random.percent(50)) {
                log(str(main->objectName()) + ": trigger mAbout");
                return about->trigger();
            }
            return click(main->menuBar(), main->menuBar()->actionGeometry(about).center());
        }
        case Act::AboutOk:
            if (runtime::FormWindow* about = aboutWindow())
                return clickNamed(about, "Command1");
            return pointAnywhere();
        case Act::Exit:
            if (!main)
                return pointAnywhere();
            // Command78 ends the program; apply models it like mExit.
            return clickNamed(main, "Command78");
        case Act::MenuExit:
            if (!main)
                return pointAnywhere();
            log(str(main->objectName()) + ": trigger mExit");
            return main->findChild<QAction*>(QStringLiteral("mExit"))->trigger();
        case Act::FileMenu: {
            // Into the open menu if there is one, else onto File to open it.
            if (QWidget* popup = QApplication::activePopupWidget())
                return click(popup, pointIn(popup));
            if (!main)
                return pointAnywhere();
            // The first QMenu under the menu bar is taken to be File.
            QMenu* file = main->menuBar()->findChild<QMenu*>();
            return click(main->menuBar(), main->menuBar()->actionGeometry(file->menuAction()).center());
        }
        case Act::OtherButton: {
            runtime::FormWindow* window = anyWindow();
            const auto buttons = window->findChildren<runtime::FormButton*>();
            QWidget* target = buttons[m_random.below(buttons.size())];
            // Right and middle presses should cause no handler to run, so apply receives nothing
            // to change the model.
            return click(target, pointIn(target), m_random.percent(50) ? Qt::RightButton : Qt::MiddleButton);
        }
        case Act::DoubleClick: {
            runtime::FormWindow* window = anyWindow();
            const auto buttons = window->findChildren<runtime::FormButton*>();
            QWidget* target = buttons[m_random.below(buttons.size())];
            // QTest::mouseDClick on the QWindow needs the point in window coordinates.
            const QPoint p = target->mapTo(window, pointIn(target));
            log(str(window->objectName()) + ": double click on " + str(target->objectName()));
            activate(window);
            return QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
        }
        case Act::DragAway: {
            runtime::FormWindow* window = anyWindow();
            const auto buttons = window->findChildren<runtime::FormButton*>();
            QWidget* target = buttons[m_random.below(buttons.size())];
            const QPoint from = target->mapTo(window, pointIn(target));
            // The release falls at a random point of the window, usually outside the pressed
            // button, where a QAbstractButton does not count a click.
            const QPoint to = pointIn(window);
            log(str(window->objectName()) + ": press on " + str(target->objectName()) + ", release at "
                + std::to_string(to.x()) + "," + std::to_string(to.y()));
            activate(window);
            // The press may already unload the window, so the move and the release are sent only
            // while the handle survives.
            QPointer<QWindow> handle = window->windowHandle();
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
            if (handle)
                QTest::mouseMove(handle, to);
            if (handle)
                QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
            return;
        }
        case Act::Burst:
            return queueClicks();
        case Act::Tab:
            log("Tab");
            return key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        case Act::Backtab:
            log("Shift+Tab");
            return key(Qt::Key_Backtab, Qt::ShiftModifier);
        case Act::Space:
            return heldKey("Space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        case Act::Enter:
            if (m_random.percent(50))
                return heldKey("Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            return heldKey("keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
        case Act::Escape:
            return heldKey("Esc", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        case Act::AltLetter: {
            // File's mnemonic is F in Form1 and the Thai letter fo fan in
            // Form2; X is Exit's inside the open menu.
            const int roll = m_random.below(10);
            // Rolls 0 and 1 give f, rolls 2 and 3 give x, and rolls 4 to 9 give a random letter;
            // for roll 4 that letter is drawn but then replaced by the Thai one.
            char16_t letter = roll < 2 ? u'f' : roll < 4 ? u'x' : u'a' + static_cast<char16_t>(m_random.below(26));
            int code = Qt::Key_A + (letter - u'a');
            if (roll == 4) {
                letter = u'\u0E1F';
                // As in keyCodeOf, a non-ASCII letter's key code is its own character code.
                code = letter;
            }
            const QString text(QChar { letter });
            log("Alt+" + str(text));
            return key(code, Qt::AltModifier, text);
        }
        case Act::EditKey: {
            struct Edit {
                const char* name;
                int key;
                Qt::KeyboardModifiers modifiers;
                const char* text;
            };
            // Each text is the control character that the key combination produces; Ctrl+Shift+Z
            // shares Ctrl+Z's character, with Shift telling them apart.
            static constexpr Edit edits[] = {
                { "Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b" },
                { "Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f" },
                { "Home", Qt::Key_Home, Qt::NoModifier, "" },
                { "End", Qt::Key_End, Qt::NoModifier, "" },
                { "Left", Qt::Key_Left, Qt::NoModifier, "" },
                { "Right", Qt::Key_Right, Qt::NoModifier, "" },
                { "Shift+Home", Qt::Key_Home, Qt::ShiftModifier, "" },
                { "Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01" },
                { "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "\x1a" },
                { "Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a" },
                { "Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03" },
                { "Ctrl+X", Qt::Key_X, Qt::ControlModifier, "\x18" },
            };
            const Edit& e = edits[m_random.below(std::size(edits))];
            log(e.name);
            return key(e.key, e.modifiers, QString::fromLatin1(e.text));
        }
        case Act::Type:
            if (!main)
                return pointAnywhere();
            return typeInto(main);
        case Act::Paste:
            if (!main)
                return pointAnywhere();
            return pasteInto(main);
        case Act::Insert: {
            if (!main)
                return pointAnywhere();
            // The cast assumes that every name in textBoxes is a QLineEdit, as check also assumes.
            auto* box = static_cast<QLineEdit*>(main->widgetNamed(textBoxes[m_random.below(textBoxes.size())]));
            // In 80 per cent of cases the text has 1 to 64 units, otherwise up to 4096, which
            // exercises long contents without key events.
            const QString text = randomText(m_random, 1 + m_random.below(m_random.percent(80) ? 64 : 4096));
            log(str(main->objectName()) + "." + str(box->objectName()) + ": insert " + summary(text));
            // Inserts straight into the box, bypassing focus and key handling, so no happening is
            // recorded.
            return box->insert(text);
        }
        case Act::Close: {
            const auto all = live(false);
            // Any live window may be closed, About and Form3 included; both ways of closing reach
            // CloseWatcher as a close event.
            runtime::FormWindow* window = all[m_random.below(all.size())];
            const std::string kind = str(window->objectName());
            if (m_random.percent(50)) {
                log(kind + ": QWidget::close()");
                window->close();
            } else {
                log(kind + ": QWindow::close()");
                window->windowHandle()->close();
            }
            return;
        }
        case Act::Activate: {
            runtime::FormWindow* window = anyWindow();
            log(str(window->objectName()) + ": activate");
            return activate(window);
        }
        }
    }

    // ---- Checks ------------------------------------------------------------

    void Monkey::observe(runtime::FormWindow* window)
    {
        // The monkey's own connections come after the runtime's, so they
        // report each click after its handler has run.
        const std::string kind = str(window->objectName());
        // The filter records every close event the window receives, whether it comes from the
        // runtime's own calls or from the platform.
        window->installEventFilter(&m_closeWatcher);
        // The button is the connection's context object, so the connection goes away with the
        // button, and a window is observed only once.
        for (runtime::FormButton* button : window->findChildren<runtime::FormButton*>())
            QObject::connect(
                button, &QAbstractButton::clicked, button, [this, window, kind, name = str(button->objectName())] {
                    m_happenings.push_back({ Happening::Click, window, kind, name });
                });
        // Only named actions are connected, because apply matches them by their objectName.
        for (QAction* action : window->findChildren<QAction*>())
            if (!action->objectName().isEmpty())
                QObject::connect(
                    action, &QAction::triggered, window, [this, window, kind, name = str(action->objectName())] {
                        m_happenings.push_back({ Happening::Click, window, kind, name });
                    });
    }

    void Monkey::unload(const std::string& kind)
    {
        // Unloading the last loaded kind ends the program, just as closing the last window does.
        m_model.loaded.erase(kind);
        m_model.current.erase(kind);
        if (m_model.loaded.empty())
            m_model.ended = true;
    }

    void Monkey::show(const std::string& kind, std::set<std::string>& fresh)
    {
        // A kind that is already loaded is not fresh and keeps its current window; a newly loaded
        // one gets nullptr, which no happening matches.
        if (m_model.loaded.insert(kind).second) {
            fresh.insert(kind);
            m_model.current[kind] = nullptr;
        }
    }

    void Monkey::apply(
        const Happening& h, std::set<std::string>& fresh, std::map<std::string, const catalogue::Element*>& selected)
    {
        // Nothing runs after the end, and the runtime only hears from the
        // windows it holds live: not from one it unloaded earlier in the
        // same event, even when a new window of that kind is loaded by now.
        if (m_model.ended)
            return;
        // Example: Form1's Command114 shows Form2 (current set to nullptr) and unloads Form1
        // (erased), so a queued click from the old Form1 later in the event finds no entry and is
        // ignored.
        const auto current = m_model.current.find(h.kind);
        if (current == m_model.current.end() || current->second != h.window)
            return;
        // A close of the current window unloads its kind, whatever the window is.
        if (h.what == Happening::Close)
            return unload(h.kind);
        // On About and Form3, only Command1 has an effect, which is to unload the window.
        if (!isMainWindow(h.kind)) {
            if (h.control == "Command1")
                unload(h.kind);
            return;
        }
        if (const catalogue::Element* element = catalogue::find(h.control)) {
            // The last element click per kind wins, because the map entry is overwritten.
            selected[h.kind] = element;
            return;
        }
        if (h.kind == "Form1" && h.control == "Command114") {
            show("Form2", fresh);
            unload("Form1");
        } else if (h.kind == "Form2" && h.control == "Command115") {
            show("Form1", fresh);
            unload("Form2");
        } else if (h.control == "Command78" || h.control == "mExit") {
            m_model.loaded.clear();
            m_model.current.clear();
            m_model.ended = true;
        } else if (h.control == "mAbout") {
            // mAbout opens About from Form1 and Form3 from Form2.
            show(h.kind == "Form1" ? "About" : "Form3", fresh);
        }
        // Form2's Thai shows Form2, which is shown already; Form1's English
        // and the swatches have no handler.
    }

    void Monkey::checkAfterEvent()
    {
        std::set<std::string> fresh;
        std::map<std::string, const catalogue::Element*> selected;
        // Happenings are replayed in the order they were recorded, because a switch or a close
        // changes which later ones count.
        for (const Happening& h : m_happenings)
            apply(h, fresh, selected);
        m_happenings.clear();
        check(fresh, selected);
        // The snapshot is rebuilt from the runtime, and only fresh windows are observed, because
        // older ones are already connected and a second connection would record each click twice.
        m_liveBefore.clear();
        m_model.current.clear();
        // Nothing is left to observe once the program has ended.
        if (!m_runtime->ended())
            for (std::string_view kind : kinds)
                if (runtime::FormWindow* window = m_runtime->liveWindow(kind)) {
                    m_liveBefore[std::string(kind)] = window;
                    m_model.current[std::string(kind)] = window;
                    if (fresh.contains(std::string(kind)))
                        observe(window);
                }
    }

    // For example {"About", "Form1"} gives "{About, Form1}" and an empty set gives "{}"; the names
    // come in the set's sorted order.
    std::string names(const std::set<std::string>& set)
    {
        std::string out = "{";
        for (const std::string& name : set)
            out += (out.size() > 1 ? ", " : "") + name;
        return out + "}";
    }

    void Monkey::check(
        const std::set<std::string>& fresh, const std::map<std::string, const catalogue::Element*>& selected)
    {
        // Runtime errors are checked first, so a failure reports the cause rather than its side
        // effects.
        if (!m_errors.empty())
            return fail("the runtime reported an error: " + m_errors.front());
        if (m_runtime->ended() != m_model.ended)
            return fail(m_model.ended ? "the program still runs after it should have ended"
                                      : "the program ended though no Exit, End or close of the last window happened");
        // The runtime must release every reference it took during an event before the next event.
        if (m_runtime->referencesHeld() != 0)
            return fail(std::to_string(m_runtime->referencesHeld()) + " references are held between events");
        if (const auto problems = m_runtime->referenceProblems(); !problems.empty())
            return fail("a reference went wrong: " + problems.front());
        const auto loadedList = m_runtime->loadedWindows();
        const std::set<std::string> loaded(loadedList.begin(), loadedList.end());
        // A duplicate would collapse in the set, so the sizes differ.
        if (loaded.size() != loadedList.size())
            return fail("the runtime lists a window twice among the loaded ones");
        if (loaded != m_model.loaded)
            return fail("the loaded windows are " + names(loaded) + ", expected " + names(m_model.loaded));
        // An ended program must report exit code 0 and leave no FormWindow behind.
        if (m_runtime->ended()) {
            if (m_runtime->exitCode() != 0)
                return fail("the program ended with exit code " + std::to_string(m_runtime->exitCode()));
            return checkNoWindowLeft();
        }

        std::map<std::string, int> visible;
        // Every top-level FormWindow must be visible and must be the runtime's live window of its
        // kind; visible counts how many exist per kind.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<runtime::FormWindow*>(widget);
            if (!window)
                continue;
            const std::string kind = str(window->objectName());
            if (!window->isVisible())
                return fail("a hidden " + kind + " window is still alive after the deferred deletions ran");
            ++visible[kind];
            if (m_runtime->liveWindow(kind) != window)
                return fail("a visible " + kind + " window is not the one the runtime holds live");
        }
        for (std::string_view k : kinds) {
            const std::string kind(k);
            // Each kind must have exactly one visible window when loaded and none when not;
            // operator[] reads 0 for a kind never counted.
            const int expected = m_model.loaded.contains(kind) ? 1 : 0;
            if (visible[kind] != expected)
                return fail(std::to_string(visible[kind]) + " visible " + kind + " windows, expected "
                    + std::to_string(expected));
        }

        for (const std::string& kind : m_model.loaded) {
            runtime::FormWindow* window = m_runtime->liveWindow(kind);
            // A kind that stayed loaded must keep the same window object it had before the event.
            if (!fresh.contains(kind)) {
                if (m_liveBefore[kind] != window)
                    return fail(kind + " was replaced by a new window though it stayed loaded");
                continue;
            }
            // A newly loaded main window must start with all five text boxes empty.
            if (isMainWindow(kind))
                for (std::string_view box : textBoxes)
                    if (!static_cast<QLineEdit*>(window->widgetNamed(box))->text().isEmpty())
                        return fail("the newly loaded " + kind + " shows text in " + std::string(box));
        }

        // Kinds unloaded later in the same event are skipped, because their selection no longer
        // shows anywhere.
        for (const auto& [kind, element] : selected) {
            if (!m_model.loaded.contains(kind))
                continue;
            runtime::FormWindow* window = m_runtime->liveWindow(kind);
            const std::array<std::string_view, 5> texts { element->name, element->number, element->weight,
                element->melting, element->boiling };
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const QString shown = static_cast<QLineEdit*>(window->widgetNamed(textBoxes[i]))->text();
                // The catalogue texts are read as UTF-8, so the Thai names compare correctly.
                const QString wanted = QString::fromUtf8(texts[i].data(), static_cast<qsizetype>(texts[i].size()));
                if (shown != wanted)
                    return fail("after a click on " + std::string(element->control) + " " + kind + "."
                        + std::string(textBoxes[i]) + " shows \"" + str(shown.left(40)) + "\" ("
                        + std::to_string(shown.size()) + " units), expected \"" + str(wanted) + "\"");
            }
        }
    }

    // Any FormWindow still top-level, visible or hidden, fails the run, with its state named in
    // the message.
    void Monkey::checkNoWindowLeft()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<runtime::FormWindow*>(widget))
                return fail(std::string("a ") + (window->isVisible() ? "visible " : "hidden ")
                    + str(window->objectName()) + " window outlives the end of the program");
    }

} // namespace

// Each call uses a fresh Monkey, so no model or runtime carries over between seeds.
Outcome run(std::uint64_t seed, long events, bool trace) { return Monkey(seed, trace).run(events); }

// Reads the file-level journal, which outlives the Monkey that filled it.
std::string recentEvents() { return journal.text(); }

void queueClick(QWidget* target, QPoint at)
{
    // The global position is computed at posting time, from where the target was then.
    const QPoint global = target->mapToGlobal(at);
    // Events are posted to the widget itself, so they reach that widget whatever lies over the
    // point; Qt discards events still pending for an object once it is destroyed.
    QCoreApplication::postEvent(
        target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The release carries NoButton as its button state, since no button is held after it.
    QCoreApplication::postEvent(
        target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace monkey
