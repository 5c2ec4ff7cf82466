/*
 * Reads an X display through a bare xcb connection, each call waiting for its reply and freeing
 * it: an atom looked up without being created, and a property gathered in pieces until it is
 * whole.
 */
#include "process/XDisplay.h"

#include <cstdint>
#include <cstdlib>

namespace runtime {

xcb_atom_t existingAtom(xcb_connection_t* connection, std::string_view name)
{
    // The 1 asks only for an existing atom, so the server creates none; a failed request gives
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    std::free(reply);
    return atom;
}

std::string propertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    std::string bytes;
    for (;;) {
        // The offset counts 32-bit units and each read asks for 16384 of them: after 65536 bytes,
        // the next read starts at unit 16384.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY,
                static_cast<std::uint32_t>(bytes.size() / 4), 16384),
            nullptr);
        // A reply that is missing or not of 8-bit items ends the loop with the bytes gathered so
        // far.
        const bool more = reply && reply->format == 8 && reply->bytes_after != 0;
        if (reply && reply->format == 8)
            bytes.append(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        // Reads go by whole 32-bit units; a property that is not a multiple
        // of them ends with the last read.
        if (!more || bytes.size() % 4 != 0)
            return bytes;
    }
}

} // namespace runtime
