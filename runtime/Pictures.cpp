// The pictures the windows show: their GIF images (Form1's top band, the
// About windows' globe), the program's icon and the custom cursor, decoded
// from the program's own data.
#include "runtime/Pictures.h"

#include "assets/Cursor.h"
#include "assets/Gif.h"
#include "assets/Icon.h"

#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace runtime {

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
    // At a ratio far beyond any screen's the image cannot be made; the
    // window then keeps the platform's pointer.
    if (image.isNull())
        return entry;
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
