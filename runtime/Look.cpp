#include "runtime/Look.h"

#include "assets/Cursor.h"
#include "assets/Gif.h"

#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>

namespace runtime {

QColor toQColor(windows::Colour colour, const QPalette& palette)
{
    if (!colour.isSystem())
        return QColor(colour.red(), colour.green(), colour.blue());
    switch (colour.systemIndex()) {
    case windows::sys::window: return palette.color(QPalette::Base);
    case windows::sys::windowText: return palette.color(QPalette::Text);
    case windows::sys::buttonFace: return palette.color(QPalette::Button);
    case windows::sys::buttonText: return palette.color(QPalette::ButtonText);
    case windows::sys::infoBackground: return palette.color(QPalette::ToolTipBase);
    default: return palette.color(QPalette::Window);
    }
}

namespace {
    struct Substitute {
        std::string_view face;
        const char* family;
        // Percent of the stored size. The Thai "UPC" faces draw their glyphs
        // small within a large em, leaving room for stacked marks in a line
        // no taller than the size; Kinnari and Umpush fill their em, so they
        // are made smaller to fit the same lines.
        int scale = 100;
    };

    // Loma, Kinnari and Umpush carry Thai and Latin; Z003 is a chancery
    // italic like the title's face; URW Gothic a round display face.
    constexpr Substitute substitutes[] = {
        { "MS SystemEx", "Loma" },
        { "Tahoma", "Loma" },
        { "MS Sans Serif", "Loma" },
        { "Monotype Corsiva", "Z003" },
        { "JasmineUPC", "Kinnari", 58 },
        { "CordiaUPC", "Umpush", 54 },
        { "Numskill", "URW Gothic" },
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

std::optional<QCursor> cursorOf(const windows::Picture& picture, qreal devicePixelRatio)
{
    const int factor = std::max(1, static_cast<int>(std::ceil(devicePixelRatio)));
    // Decoded once for each picture and scale: every load of a main window asks.
    static std::map<std::pair<const void*, int>, std::optional<QCursor>> made;
    const auto key = std::make_pair(static_cast<const void*>(picture.file), factor);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    auto& entry = made[key];
    const auto cursor = assets::decodeCursor(picture.bytes());
    if (!cursor)
        return entry;
    QImage image(cursor->width, cursor->height, QImage::Format_ARGB32);
    for (int y = 0; y < cursor->height; ++y)
        for (int x = 0; x < cursor->width; ++x) {
            QRgb colour = qRgba(0, 0, 0, 0);
            switch (cursor->pixels[static_cast<std::size_t>(y * cursor->width + x)]) {
            case assets::CursorPixel::Black: colour = qRgb(0, 0, 0); break;
            case assets::CursorPixel::White:
            case assets::CursorPixel::Invert: colour = qRgb(255, 255, 255); break;
            case assets::CursorPixel::Transparent: break;
            }
            image.setPixel(x, y, colour);
        }
    if (factor > 1)
        image = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(factor);
    entry = QCursor(pixmap, cursor->hotspotX, cursor->hotspotY);
    return entry;
}

} // namespace runtime
