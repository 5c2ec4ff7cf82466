#include "runtime/Look.h"

#include "assets/Cursor.h"
#include "assets/Gif.h"
#include "assets/Icon.h"
#include "assets/Pictures.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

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

const QImage& imageOf(const windows::Picture& picture)
{
    static std::map<const void*, QImage> decoded;
    const void* key = picture.file;
    if (const auto found = decoded.find(key); found != decoded.end())
        return found->second;
    QImage image;
    if (const auto gif = assets::decodeFirstFrame(picture.bytes())) {
        image = QImage(gif->width, gif->height, QImage::Format_ARGB32);
        for (int y = 0; y < gif->height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < gif->width; ++x) {
                const int index = gif->pixels[static_cast<std::size_t>(y * gif->width + x)];
                if (index == gif->transparentIndex || index >= static_cast<int>(gif->palette.size()))
                    line[x] = qRgba(0, 0, 0, 0);
                else
                    line[x] = 0xFF000000u | gif->palette[static_cast<std::size_t>(index)];
            }
        }
    }
    return decoded.emplace(key, std::move(image)).first->second;
}

const QIcon& programIcon()
{
    // Drawn from the rectangles the installed icon files are made of: no
    // image file is decoded for it.
    static const QIcon icon = [] {
        QIcon made;
        for (const int size : assets::iconSizes) {
            const std::vector<assets::IconColour> pixels = assets::iconPixels(size);
            static_assert(sizeof(assets::IconColour) == 4);
            const QImage image(
                reinterpret_cast<const uchar*>(pixels.data()), size, size, size * 4, QImage::Format_RGBA8888);
            // A converted copy: the pixels above go with this loop.
            made.addPixmap(QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
        }
        return made;
    }();
    return icon;
}

namespace {
    // A style's icon that the style makes the first time the icon is drawn,
    // measured or asked about. Each call goes to the made icon as the icon
    // itself would have taken it.
    class DeferredIcon final : public QIconEngine {
    public:
        DeferredIcon(
            const QStyle& style, QStyle::StandardPixmap which, Qt::LayoutDirection direction, const QWidget* widget)
            : m_style(&style)
            , m_which(which)
            , m_direction(direction)
            , m_widget(widget)
        {
        }

        void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
        {
            // As the style's own icon, a set of pixmaps, paints: the pixmap
            // for the rectangle at the device's pixel ratio, drawn into it.
            // (The icon's own paint would centre its pixmap again.)
            const QPaintDevice* device = painter->device();
            const qreal ratio = device ? device->devicePixelRatio() : qGuiApp->devicePixelRatio();
            painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
        }

        QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
        {
            return made().pixmap(size, 1.0, mode, state);
        }

        QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
        {
            // The icon multiplies the size it is given by the scale.
            if (!(scale > 1.0))
                return pixmap(size, mode, state);
            return made().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
        }

        QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
        {
            // The icon's own answer scales by the application's pixel ratio;
            // the pixmap for a size has the size asked for here.
            return pixmap(size, mode, state).size();
        }

        QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
        {
            return made().availableSizes(mode, state);
        }

        QString iconName() override { return made().name(); }
        bool isNull() override { return made().isNull(); }
        QIconEngine* clone() const override { return new DeferredIcon(*this); }

    private:
        const QIcon& made()
        {
            if (!m_made) {
                m_made = true;
                QStyleOption option;
                option.direction = m_direction;
                if (m_style)
                    m_icon = m_style->standardIcon(m_which, &option, m_widget);
            }
            return m_icon;
        }

        QPointer<const QStyle> m_style;
        QStyle::StandardPixmap m_which;
        Qt::LayoutDirection m_direction;
        QPointer<const QWidget> m_widget;
        bool m_made = false;
        QIcon m_icon;
    };

    class WindowStyle final : public QProxyStyle {
    public:
        WindowStyle()
            : QProxyStyle(QStringLiteral("Fusion"))
        {
        }

        QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
        {
            // Every menu bar asks for its overflow arrow as it is made, and
            // the arrow is three image files to read; it is shown only when
            // the items do not fit.
            if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
                return QProxyStyle::standardIcon(which, option, widget);
            const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
            return QIcon(new DeferredIcon(*baseStyle(), which, direction, widget));
        }
    };
}

QStyle* makeWindowStyle() { return new WindowStyle; }

std::optional<QCursor> cursorOf(const windows::Picture& picture, qreal devicePixelRatio)
{
    const qreal scale = std::max<qreal>(1.0, devicePixelRatio);
    // Decoded once for each picture and scale: every load of a main window asks.
    static std::map<std::pair<const void*, long>, std::optional<QCursor>> made;
    const auto key = std::make_pair(static_cast<const void*>(picture.file), std::lround(scale * 100));
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    auto& entry = made[key];
    const auto cursor = assets::decodeCursor(picture.bytes());
    if (!cursor)
        return entry;
    // Each device pixel takes the colour of the cursor pixel its centre falls
    // in: the arrow keeps its hard edges at any scale, whole or fractional,
    // and comes out at the scaled size.
    const int width = static_cast<int>(std::lround(cursor->width * scale));
    const int height = static_cast<int>(std::lround(cursor->height * scale));
    auto source = [scale](int device, int size) {
        return std::min(size - 1, static_cast<int>(std::floor((device + 0.5) / scale)));
    };
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            QRgb colour = qRgba(0, 0, 0, 0);
            const std::size_t at
                = static_cast<std::size_t>(source(y, cursor->height) * cursor->width + source(x, cursor->width));
            switch (cursor->pixels[at]) {
            case assets::CursorPixel::Black:
                colour = qRgb(0, 0, 0);
                break;
            case assets::CursorPixel::White:
            case assets::CursorPixel::Invert:
                colour = qRgb(255, 255, 255);
                break;
            case assets::CursorPixel::Transparent:
                break;
            }
            image.setPixel(x, y, colour);
        }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    // The hotspot is the first device pixel of the cursor pixel it names. X11
    // takes it in the picture's own pixels; Wayland in the window's, since it
    // scales the picture by its ratio itself.
    auto first = [scale](int pixel) { return std::max(0, static_cast<int>(std::ceil(pixel * scale - 0.5))); };
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        entry = QCursor(pixmap, cursor->hotspotX, cursor->hotspotY);
    else
        entry = QCursor(pixmap, first(cursor->hotspotX), first(cursor->hotspotY));
    return entry;
}

} // namespace runtime
