/*
 * Turns a live form window into lines of text and compares two such texts line by line. dumpWindow
 * reads the window's description and the widgets built from it side by side, pairing each
 * described control with widgetAt of the same index, so a missing or wrongly typed widget shows up
 * as a flagged line instead of a crash. The helpers in the anonymous namespace give names,
 * colours, boxes, fonts and cursors one fixed spelling each, so equal windows give equal lines.
 * unifiedDiff works on those line vectors alone: it builds a longest-common-subsequence table and
 * walks it forward into hunks.
 */
#include "WindowDump.h"

#include "runtime/Look.h"
#include "runtime/Pictures.h"

#include <QAction>
#include <QFontInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

namespace zvtest {

namespace {

    std::string inQuotes(std::string_view utf8)
    {
        // Characters that show nothing are written as escapes, so that an
        // invisible title or caption is visible in the dump.
        const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        QString out = QStringLiteral("\"");
        // Walking code points rather than UTF-16 units keeps a character outside the basic plane
        // as one escape or one character, never two surrogate halves.
        for (const uint ch : s.toUcs4()) {
            const QChar::Category category = QChar::category(ch);
            if (category == QChar::Other_Format || category == QChar::Other_Control || ch == '"' || ch == '\\')
                out += QStringLiteral("\\u{") + QString::number(ch, 16).toUpper().rightJustified(4, QLatin1Char('0'))
                    + QLatin1Char('}');
            else
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
        }
        out += QLatin1Char('"');
        return out.toStdString();
    }
    // Goes through UTF-8 so that both overloads share the one escaping path.
    std::string inQuotes(const QString& s) { return inQuotes(s.toStdString()); }

    // Upper-case #RRGGBB; HexRgb leaves out alpha.
    std::string colour(const QColor& c) { return c.name(QColor::HexRgb).toUpper().toStdString(); }

    std::string colourOf(windows::Colour c, const QPalette& palette)
    {
        // A system colour is resolved against the given palette, so the line shows the colour in
        // effect and, in the suffix, which system entry it came from; a fixed colour prints its
        // hex alone.
        std::string out = colour(runtime::toQColor(c, palette));
        if (c.isSystem())
            out += " (system " + std::to_string(c.systemIndex()) + ")";
        return out;
    }

    std::string box(const QRect& r)
    {
        // Written as x,y WxH: QRect(10, 10, 60, 30) prints as 10,10 60x30.
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
            + std::to_string(r.height());
    }

    std::string font(const QFont& f)
    {
        // QFontInfo reports the font actually matched rather than the one asked for, so the line
        // shows what the widget renders with.
        const QFontInfo info(f);
        std::string family = info.family().toStdString();
        // A bracketed suffix Qt adds after a family name is cut, so the line does not depend on
        // which font files supply the family.
        if (const auto bracket = family.find(" ["); bracket != std::string::npos)
            family.erase(bracket);
        std::string out = family + " " + std::to_string(info.pixelSize()) + "px";
        out += info.bold() ? " bold" : " normal";
        if (info.italic())
            out += " italic";
        if (info.underline())
            out += " underline";
        if (info.strikeOut())
            out += " strikeout";
        return out;
    }

    // "(none)" stands for a null object, as when the window has no focus widget.
    std::string name(const QObject* o) { return o ? o->objectName().toStdString() : std::string("(none)"); }

    // The runtime's own widget classes carry no meta-object of their own.
    std::string classOf(const QWidget* w)
    {
        // The first matching cast names the widget, so the order of these checks decides the name
        // of a widget that matches more than one; anything else falls back to Qt's class name.
        if (dynamic_cast<const runtime::FormWindow*>(w))
            return "FormWindow";
        if (dynamic_cast<const runtime::FormButton*>(w))
            return "FormButton";
        if (dynamic_cast<const runtime::TextBox*>(w))
            return "TextBox";
        if (dynamic_cast<const runtime::PaintedControl*>(w))
            return "PaintedControl";
        return w->metaObject()->className();
    }

    std::string cursorOf(const QWidget& w)
    {
        const QCursor c = w.cursor();
        // Only arrow, I-beam and bitmap cursors get words; any other shape prints its Qt enum
        // number, so an unexpected cursor still shows in the dump.
        switch (c.shape()) {
        case Qt::ArrowCursor:
            return "arrow";
        case Qt::IBeamCursor:
            return "ibeam";
        case Qt::BitmapCursor:
            // A bitmap cursor is described by its pixmap size and hot spot, not by its pixels.
            return "custom " + std::to_string(c.pixmap().width()) + "x" + std::to_string(c.pixmap().height())
                + " hotspot " + std::to_string(c.hotSpot().x()) + "," + std::to_string(c.hotSpot().y());
        default:
            return "shape " + std::to_string(static_cast<int>(c.shape()));
        }
    }

    // Names in rows of ten, so that a change shows as a short diff.
    void appendNames(std::vector<std::string>& out, const std::string& title, const std::vector<std::string>& names)
    {
        // The count heads the list and each row begins with two spaces: 23 names give the title
        // and rows of 10, 10 and 3, and no names give the title with (0) and no rows.
        out.push_back(title + " (" + std::to_string(names.size()) + ")");
        for (std::size_t i = 0; i < names.size(); i += 10) {
            std::string row = " ";
            for (std::size_t j = i; j < std::min(names.size(), i + 10); ++j)
                row += " " + names[j];
            out.push_back(row);
        }
    }

    void dumpMenu(std::vector<std::string>& out, const QList<QAction*>& actions, int depth)
    {
        for (const QAction* action : actions) {
            const QMenu* drop = action->menu();
            // Two spaces per depth, and a drop-down's own actions follow it one level deeper, so
            // the nesting reads as indentation.
            std::string line(static_cast<std::size_t>(2 * depth), ' ');
            line += name(action) + " " + inQuotes(action->text());
            // The access key comes from the & mnemonic in the action's text; an empty sequence
            // means the text has none.
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            line += key.isEmpty() ? " no access key" : " " + key.toString(QKeySequence::PortableText).toStdString();
            line += drop ? " drop-down" : " chosen directly";
            out.push_back(line);
            if (drop)
                dumpMenu(out, drop->actions(), depth + 1);
        }
    }

} // namespace

std::vector<std::string> dumpWindow(const runtime::FormWindow& window)
{
    // Lines come in a fixed order: the window's header and properties, the menu if any, one line
    // per described control in description order, then the focus chain and the stacking.
    const windows::WindowDescription& d = window.description();
    const QWidget& surface = *window.surface();
    const QPalette& palette = surface.palette();
    std::vector<std::string> out;

    out.push_back("window " + name(&window) + " " + classOf(&window));
    out.push_back("  title " + inQuotes(window.windowTitle()));
    const Qt::WindowFlags flags = window.windowFlags();
    std::string frame = "  frame";
    // Equal minimum and maximum sizes count as fixed; any other window is sizable.
    frame += window.minimumSize() == window.maximumSize() ? " fixed" : " sizable";
    frame += flags.testFlag(Qt::WindowMinimizeButtonHint) ? " minimize" : "";
    frame += flags.testFlag(Qt::WindowMaximizeButtonHint) ? " maximize" : "";
    frame += flags.testFlag(Qt::WindowCloseButtonHint) ? " close" : "";
    // Only the window type, masked out of the flags, decides this: a Tool window prints
    // no-taskbar, any other type taskbar.
    frame += (flags & Qt::WindowType_Mask) == Qt::Tool ? " no-taskbar" : " taskbar";
    out.push_back(frame);
    // The box is shifted up by the surface's own y, so it starts at y 0 with or without a menu bar
    // above it, which keeps the menu bar's height out of the line.
    out.push_back("  client " + box(surface.geometry().translated(0, -surface.y()))
        + (window.menuBar() ? " below a menu bar" : ""));
    out.push_back("  back " + colourOf(d.backColour, palette));
    // Only the decoded picture's size is given, placed at 0,0, or none when the description holds
    // no image data.
    out.push_back("  picture "
        + (d.image.empty() ? std::string("none") : box(QRect(QPoint(), runtime::imageOf(d.image).size()))));
    out.push_back("  cursor " + cursorOf(surface));

    if (window.menuBar()) {
        out.push_back("menu font " + font(window.menuBar()->font()));
        dumpMenu(out, window.menuBar()->actions(), 1);
    }

    out.push_back("controls");
    // The same index i serves the description and widgetAt, which pairs each described control
    // with the widget built for it.
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
        const windows::Control& c = d.controls[i];
        const QWidget* w = window.widgetAt(i);
        std::string line = "  " + std::string(c.name);
        // Empty unless the description sets a tab index.
        const std::string tab = c.tabIndex ? " tab " + std::to_string(*c.tabIndex) : "";
        switch (c.kind) {
        case windows::Kind::CommandButton: {
            const auto* button = qobject_cast<const QPushButton*>(w);
            // continue skips the checks and the push at the end of the loop, so a flagged control
            // still gets exactly one line.
            if (!button) {
                out.push_back(line + " command button WITHOUT A BUTTON WIDGET");
                continue;
            }
            line += " " + classOf(w) + " " + box(w->geometry()) + " " + inQuotes(button->text());
            // A graphical button shows its resolved back colour; a standard one shows only the
            // word, its face being the style's.
            line += c.style == windows::ButtonStyle::Graphical
                ? " graphical " + colourOf(windows::backColourOf(c), palette)
                : " standard";
            line += " " + font(w->font()) + tab + " cursor " + cursorOf(*w);
            if (c.cancel)
                line += " cancel";
            if (c.index)
                line += " index " + std::to_string(*c.index);
            break;
        }
        case windows::Kind::TextBox: {
            const auto* edit = qobject_cast<const QLineEdit*>(w);
            if (!edit) {
                out.push_back(line + " text box WITHOUT AN EDIT WIDGET");
                continue;
            }
            line += " " + classOf(w) + " " + box(w->geometry()) + " " + inQuotes(edit->text());
            // Colours are read from the built widget's palette, Base for the background and Text
            // for the text, not from the description.
            line += " back " + colour(edit->palette().color(QPalette::Base)) + " text "
                + colour(edit->palette().color(QPalette::Text));
            line += " " + font(w->font()) + tab + " cursor " + cursorOf(*w);
            break;
        }
        case windows::Kind::Label:
            // Labels, shapes, lines and images are read from the description, positioned through
            // runtime::boxOf and runtime::px, rather than from a widget.
            line += " label " + box(runtime::boxOf(c)) + " " + inQuotes(c.caption) + " back "
                + colourOf(windows::backColourOf(c), palette) + " fore " + colourOf(windows::foreColourOf(c), palette)
                + " " + font(runtime::toQFont(c.font)) + tab;
            break;
        case windows::Kind::Shape:
            line += " shape " + box(runtime::boxOf(c)) + " border " + colourOf(windows::borderColourOf(c), palette)
                + " style " + std::to_string(c.shapeStyle);
            break;
        case windows::Kind::Line:
            // The line runs from left,top to x2,y2 of the description, each end converted through
            // runtime::px.
            line += " line " + std::to_string(runtime::px(c.left)) + "," + std::to_string(runtime::px(c.top)) + " to "
                + std::to_string(runtime::px(c.x2)) + "," + std::to_string(runtime::px(c.y2)) + " "
                + colourOf(windows::foreColourOf(c), palette);
            break;
        case windows::Kind::Image: {
            const QImage& image = runtime::imageOf(c.picture);
            line += " image " + box(runtime::boxOf(c)) + " picture " + std::to_string(image.width()) + "x"
                + std::to_string(image.height()) + (image.hasAlphaChannel() ? " with transparency" : "");
            break;
        }
        }
        // A missing widget is flagged only for kinds isChildWidget says need one; a widget
        // parented anywhere but the client surface is flagged in every case.
        if (w == nullptr && windows::isChildWidget(c))
            line += " WITHOUT A WIDGET";
        if (w != nullptr && w->parentWidget() != &surface)
            line += " NOT ON THE CLIENT AREA";
        out.push_back(line);
    }

    // The focus chain as Qt walks it with Tab, from where the focus starts.
    std::vector<std::string> chain;
    if (!window.focusOrder().empty()) {
        const QWidget* first = window.focusOrder().front();
        const QWidget* w = first;
        // Bounded by the number of descendant widgets plus one, so a chain that never comes back
        // to its start still ends.
        const std::size_t limit = window.findChildren<QWidget*>().size() + 1;
        for (std::size_t step = 0; step < limit; ++step) {
            // Only widgets Tab would stop at are listed: those taking tab focus that are enabled
            // and visible within the window.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&window))
                chain.push_back(name(w));
            w = w->nextInFocusChain();
            if (w == first)
                break;
        }
    }
    // The chain starts at focusOrder's first entry, while the title names the widget holding focus
    // now, which may be another.
    appendNames(out, "focus chain from " + name(window.focusWidget()), chain);

    // Child widgets of the client area, topmost first; the stand-ins of
    // painted controls, which take no input, in brackets.
    std::vector<std::string> stacking;
    const QObjectList& children = surface.children();
    // Qt keeps children in stacking order with the topmost last, so the reverse walk lists the top
    // first; children that are not widgets are skipped.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->isWidgetType()) {
            const auto* w = static_cast<const QWidget*>(*it);
            stacking.push_back(w->testAttribute(Qt::WA_TransparentForMouseEvents) ? "(" + name(w) + ")" : name(w));
        }
    appendNames(out, "stacking, top first", stacking);
    return out;
}

std::string unifiedDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
    const std::string& expectedName, const std::string& actualName)
{
    const std::size_t n = expected.size();
    const std::size_t m = actual.size();
    // Longest common subsequence, from the ends, so the walk below goes forward.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // common[i][j] is the length of the longest common subsequence of expected from i and actual
    // from j; row n and column m stay 0, so expected a,b against actual b gives common[0][0] = 1.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j]
                = expected[i] == actual[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);

    struct Step {
        char kind; // ' ', '-', '+'
        // a and b count the lines of each side before the step, which become the hunk's start line
        // numbers.
        std::size_t a; // lines of `expected` before this step
        std::size_t b;
        const std::string* text;
    };
    std::vector<Step> steps;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        // Equal lines are always context; otherwise the table chooses the side to drop so the kept
        // lines stay on a longest common subsequence, a tie going to removal.
        if (i < n && j < m && expected[i] == actual[j]) {
            steps.push_back({ ' ', i, j, &expected[i] });
            ++i, ++j;
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            // Removed lines before added ones, as diff prints them.
            steps.push_back({ '-', i, j, &expected[i] });
            ++i;
        } else {
            steps.push_back({ '+', i, j, &actual[j] });
            ++j;
        }
    }

    constexpr std::size_t context = 3;
    std::string out;
    std::size_t k = 0;
    while (k < steps.size()) {
        if (steps[k].kind == ' ') {
            ++k;
            continue;
        }
        // A hunk runs from `context` steps before the first change to
        // `context` steps after the last change that lies close enough.
        const std::size_t begin = k > context ? k - context : 0;
        std::size_t last = k;
        // A change within twice the context of the last one joins the hunk, because their context
        // lines would touch or overlap: with context 3, changes at steps 5 and 11 merge since 11
        // <= 5 + 6.
        for (std::size_t s = k; s < steps.size() && s <= last + 2 * context; ++s)
            if (steps[s].kind != ' ')
                last = s;
        const std::size_t end = std::min(steps.size(), last + context + 1);
        std::size_t aCount = 0;
        std::size_t bCount = 0;
        std::string body;
        for (std::size_t s = begin; s < end; ++s) {
            // Context lines count for both sides, removals only for expected and additions only
            // for actual.
            aCount += steps[s].kind != '+';
            bCount += steps[s].kind != '-';
            body += steps[s].kind + *steps[s].text + "\n";
        }
        if (out.empty())
            out += "--- " + expectedName + "\n+++ " + actualName + "\n";
        // Starts are one-based; a side with no lines keeps its zero-based position, as unified
        // diff writes an empty range. Expected a,b against actual a,b,c gives @@ -1,2 +1,3 @@, and
        // nothing against x gives @@ -0,0 +1,1 @@.
        out += "@@ -" + std::to_string(steps[begin].a + (aCount ? 1 : 0)) + "," + std::to_string(aCount) + " +"
            + std::to_string(steps[begin].b + (bCount ? 1 : 0)) + "," + std::to_string(bCount) + " @@\n" + body;
        // Starting after the trailing context keeps hunks apart, since the next change lies more
        // than twice the context past this hunk's last one.
        k = end;
    }
    return out;
}

} // namespace zvtest
