#pragma once

// Small window descriptions of the tests' own, built by the real runtime:
// "Probe" uses every control kind and property the description model has, and
// "Main", "Other" and "Ghost" exercise the runtime's lifecycle rules. Their
// handlers record every Click they receive.

#include "windows/WindowClass.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zvtest {

struct DeliveredClick {
    std::string window;
    std::string control;
    std::optional<std::int16_t> index;
    friend bool operator==(const DeliveredClick&, const DeliveredClick&) = default;
};

// Every Click a test handler received, in order. Tests clear it first.
std::vector<DeliveredClick>& deliveredClicks();

// The probe window's layout in pixels, as the tests expect to find it. The
// description holds the same values in twips (15 a pixel).
namespace probe {
    inline constexpr QSize client { 300, 200 };
    inline const QColor back { 0x20, 0x40, 0x60 };

    // Graphical, captioned, listed first: it lies above cmdSecond where they
    // overlap.
    inline constexpr QRect first { 10, 10, 60, 30 };
    inline const QColor firstFace { 0xC0, 0xC0, 0xFF };
    // Graphical, no caption, the lowest tab index.
    inline constexpr QRect second { 40, 20, 60, 30 };
    inline const QColor secondFace { 0xFF, 0x80, 0x80 };
    // Standard style, no font, the cancel button.
    inline constexpr QRect plain { 10, 60, 70, 25 };
    // Graphical with the tooltip background, a system colour.
    inline constexpr QRect info { 10, 95, 70, 25 };
    inline constexpr QRect textBox { 120, 60, 90, 25 };
    inline const QColor textBoxBack { 0xC0, 0xFF, 0xFF };
    // A label the text box partly covers.
    inline constexpr QRect labelUnder { 100, 60, 40, 25 };
    inline const QColor labelUnderBack { 0x00, 0xFF, 0x00 };
    inline constexpr QRect labelBack { 120, 100, 80, 20 };
    inline const QColor labelBackColour { 0xFF, 0x00, 0xFF };
    // A label without a back colour.
    inline constexpr QRect labelPlain { 120, 130, 80, 20 };
    inline constexpr QRect shape { 220, 10, 70, 50 };
    inline const QColor shapeBorder { 0xFF, 0xFF, 0x00 };
    inline constexpr QPoint lineFrom { 220, 80 };
    inline constexpr QPoint lineTo { 290, 80 };
    // A 5 x 5 GIF whose four corner pixels are transparent.
    inline constexpr QRect image { 220, 100, 5, 5 };
    inline const QColor imageCentre { 0xFF, 0x00, 0x00 };
    inline const QColor imageEdge { 0x00, 0x00, 0xFF };
    // The window picture: a 4 x 3 GIF without transparency, one colour a
    // column.
    inline constexpr QSize picture { 4, 3 };
    inline const QColor pictureColumns[4] { { 0x11, 0x22, 0x33 }, { 0x44, 0x55, 0x66 }, { 0x77, 0x88, 0x99 },
        { 0xAA, 0xBB, 0xCC } };
    // The index of the control-array menu item mPick.
    inline constexpr std::int16_t pickIndex = 3;
}

// The probe window alone.
std::span<const windows::WindowClass* const> probeTable();
// Main (the start-up window), Other and Ghost, whose binding names a control
// it does not have.
std::span<const windows::WindowClass* const> lifecycleTable();
// Ghost alone, so that it is the start-up window.
std::span<const windows::WindowClass* const> ghostTable();
// "Arrayed": a control array of two buttons, cmdPick with indexes 0 and 1,
// listed in that order, and one binding for both.
std::span<const windows::WindowClass* const> arrayTable();

} // namespace zvtest
