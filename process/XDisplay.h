#pragma once

// Reads of an X display made before the toolkit opens its own connection:
// the display probe's checks and the start-up's look for a session bus.

#include <xcb/xcb.h>

#include <string>
#include <string_view>

namespace runtime {

// The atom of a name the display already knows, or XCB_ATOM_NONE.
[[nodiscard]] xcb_atom_t existingAtom(xcb_connection_t* connection, std::string_view name);

// A whole property of 8-bit items, of any type; empty when there is none.
[[nodiscard]] std::string propertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);

} // namespace runtime
