// Colours, fonts and the fit of a label's caption, as the descriptions give
// them and the windows draw them.
#include "runtime/Look.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string_view>
#include <vector>

namespace runtime {

QColor toQColor(windows::Colour colour, const QPalette& palette)
{
    if (!colour.isSystem())
        return QColor(colour.red(), colour.green(), colour.blue());
    switch (colour.systemIndex()) {
    case windows::sys::window:
        return palette.color(QPalette::Base);
    case windows::sys::windowText:
        return palette.color(QPalette::Text);
    case windows::sys::buttonFace:
        return palette.color(QPalette::Button);
    case windows::sys::buttonText:
        return palette.color(QPalette::ButtonText);
    case windows::sys::infoBackground:
        return palette.color(QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Window);
    }
}

namespace {
    struct Substitute {
        std::string_view face;
        const char* family;
        // Percent of the stored size. The Thai "UPC" faces draw their glyphs
        // small within a large em, leaving room for stacked marks in a line
        // no taller than the size; Kinnari and Loma fill their em, so they
        // are made smaller to fit the same lines.
        int scale = 100;
        // The Debian package that installs the family.
        const char* package = nullptr;
    };

    // Loma and Kinnari carry Thai and Latin (Loma also for CordiaUPC: the
    // TLWG face shaped like it, Umpush, draws the leading vowel of a word left
    // of where the word starts); Z003 is a chancery italic like the title's
    // face; URW Gothic a round display face.
    constexpr Substitute substitutes[] = {
        { "MS SystemEx", "Loma", 100, "fonts-tlwg-loma" },
        { "Tahoma", "Loma", 100, "fonts-tlwg-loma" },
        { "MS Sans Serif", "Loma", 100, "fonts-tlwg-loma" },
        { "Monotype Corsiva", "Z003", 100, "fonts-urw-base35" },
        { "JasmineUPC", "Kinnari", 58, "fonts-tlwg-kinnari" },
        { "CordiaUPC", "Loma", 54, "fonts-tlwg-loma" },
        { "Numskill", "URW Gothic", 100, "fonts-urw-base35" },
    };

    constexpr const char* userInterfaceFamily = "Loma";

    // Sizes are multiples of 0.75 pt, so each is a whole number of pixels.
    int pixelSize(std::int32_t tenThousandthsOfPoint, int scale)
    {
        return static_cast<int>(std::lround(tenThousandthsOfPoint * 96.0 / 72.0 / 10000.0 * scale / 100.0));
    }

    const Substitute* substituteFor(std::string_view face)
    {
        for (const Substitute& s : substitutes)
            if (s.face == face)
                return &s;
        return nullptr;
    }

    QFont makeFont(const char* family, int pixels, int weight, bool italic)
    {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(pixels);
        font.setWeight(static_cast<QFont::Weight>(weight));
        font.setItalic(italic);
        font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
        return font;
    }
}

const char* substituteFamily(std::string_view face)
{
    if (face.empty())
        return userInterfaceFamily;
    const Substitute* s = substituteFor(face);
    return s ? s->family : nullptr;
}

std::vector<MissingFont> missingFonts()
{
    // The user-interface family is one of the table's.
    static_assert(std::string_view(substitutes[0].family) == userInterfaceFamily);
    // One list of the installed families by their own names. (Asking for
    // each family by name has fontconfig resolve it as an alias first, which
    // runs its whole configuration once a family.)
    const QStringList installed = QFontDatabase::families();
    auto isInstalled = [&installed](const char* family) {
        const QLatin1StringView name(family);
        return std::ranges::any_of(installed, [name](const QString& listed) {
            // Qt names a family that several foundries make "Family [Foundry]".
            const qsizetype foundry = listed.indexOf(QLatin1StringView(" ["));
            return QStringView(listed).first(foundry < 0 ? listed.size() : foundry).compare(name, Qt::CaseInsensitive)
                == 0;
        });
    };
    std::vector<MissingFont> missing;
    std::vector<std::string_view> asked;
    for (const Substitute& s : substitutes) {
        if (std::ranges::find(asked, std::string_view(s.family)) != asked.end())
            continue;
        asked.emplace_back(s.family);
        if (!isInstalled(s.family))
            missing.push_back({ s.family, s.package });
    }
    return missing;
}

QFont defaultUserInterfaceFont() { return makeFont(userInterfaceFamily, 11, 400, false); }
QFont menuFont() { return makeFont(userInterfaceFamily, 12, 400, false); }

QFont toQFont(const std::optional<windows::Font>& description)
{
    if (!description)
        return defaultUserInterfaceFont();
    const Substitute* s = substituteFor(description->face);
    QFont font = makeFont(s ? s->family : userInterfaceFamily, pixelSize(description->size, s ? s->scale : 100),
        description->weight, description->italic);
    font.setUnderline(description->underline);
    font.setStrikeOut(description->strikethrough);
    return font;
}

namespace {
    // A cleared image of `size` that holds the coverage alone, one byte a
    // pixel, for one fit. Every fit draws into the same buffer, which only
    // grows to the largest label's: memory touched for the first time is slow
    // on some machines, and an image of its own for each fit paid for that
    // every time.
    QImage scratchImage(QSize size)
    {
        static std::vector<uchar> buffer;
        const qsizetype stride = (size.width() + 3) & ~qsizetype(3);
        const auto bytes = static_cast<std::size_t>(stride * size.height());
        if (buffer.size() < bytes)
            buffer.resize(bytes);
        QImage image(buffer.data(), size.width(), size.height(), stride, QImage::Format_Alpha8);
        image.fill(0);
        return image;
    }

    CaptionLayout fitCaption(const windows::Control& c)
    {
        const QSize box(px(c.width), px(c.height));
        const QString caption = QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
        CaptionLayout layout { toQFont(c.font), 0 };
        // Where the ink of the caption falls, drawn unclipped from the label's
        // top left.
        auto inkOf = [&](const QFont& font) {
            constexpr int margin = 64;
            QImage drawn = scratchImage(box + QSize(2 * margin, 2 * margin));
            {
                QPainter p(&drawn);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(QRect(QPoint(margin, margin), box), captionFlags | Qt::TextDontClip, caption);
            }
            auto inked = [](uchar coverage) { return coverage > 0x40; };
            int left = drawn.width(), top = drawn.height(), right = -1, bottom = -1;
            for (int y = 0, width = drawn.width(); y < drawn.height(); ++y) {
                const uchar* line = drawn.constScanLine(y);
                // Most lines hold no ink: a line's highest coverage is found
                // first (a loop the compiler makes vector code), and only a
                // line with ink is searched from both ends.
                uchar highest = 0;
                for (int x = 0; x < width; ++x)
                    highest = std::max(highest, line[x]);
                if (!inked(highest))
                    continue;
                const uchar* first = std::find_if(line, line + width, inked);
                // `first` has ink, so the search from the end stops at it at the latest.
                const auto fromEnd = std::make_reverse_iterator(line + width);
                const uchar* last = &*std::find_if(fromEnd, std::make_reverse_iterator(first), inked);
                left = std::min(left, static_cast<int>(first - line));
                right = std::max(right, static_cast<int>(last - line));
                top = std::min(top, y);
                bottom = y;
            }
            return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)).translated(-margin, -margin);
        };
        // The substitutes keep room above their capitals for Thai marks, so
        // their baseline lies lower than the named faces' and a descender can
        // fall out of a label one line high: the caption then moves up into the
        // empty room. What still does not fit is made smaller, a pixel at a time.
        for (; layout.font.pixelSize() > 6; layout.font.setPixelSize(layout.font.pixelSize() - 1)) {
            const QRect ink = inkOf(layout.font);
            if (ink.isEmpty())
                break;
            layout.lift = std::clamp(ink.bottom() + 1 - box.height(), 0, std::max(0, ink.top()));
            if (ink.left() >= 0 && ink.right() < box.width() && ink.bottom() - layout.lift < box.height())
                break;
        }
        return layout;
    }

}

CaptionLayout captionLayoutOf(const windows::Control& c)
{
    static std::map<const windows::Control*, CaptionLayout> fitted;
    if (const auto found = fitted.find(&c); found != fitted.end())
        return found->second;
    return fitted.emplace(&c, fitCaption(c)).first->second;
}

} // namespace runtime
