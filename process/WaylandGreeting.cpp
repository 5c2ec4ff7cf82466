// A compositor's first answers, read from the wire.
#include "process/WaylandGreeting.h"

#include <cstring>

namespace runtime {

namespace {
    constexpr std::uint32_t display = 1, registry = 2, callback = 3;
    // libwayland's own limit on one message, header included.
    constexpr std::size_t largestMessage = 4096;

    std::uint32_t word(std::span<const unsigned char> bytes, std::size_t at)
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    }
}

std::vector<std::uint32_t> greetingRequests()
{
    // wl_display.get_registry (request 1) and wl_display.sync (request 0),
    // each 12 bytes: the object, the size over the opcode, the new id.
    return { display, (12u << 16) | 1u, registry, display, (12u << 16) | 0u, callback };
}

WaylandGreeting readGreeting(std::span<const unsigned char> received)
{
    WaylandGreeting greeting;
    std::size_t at = 0;
    while (received.size() - at >= 8) {
        const std::uint32_t object = word(received, at), size = word(received, at + 4) >> 16,
                            event = word(received, at + 4) & 0xffffu;
        // Every message is a whole number of words, header included.
        if (size < 8 || size > largestMessage || size % 4 != 0) {
            greeting.state = WaylandGreeting::State::foreign;
            return greeting;
        }
        // The display's error (0) and deleted id (1): a compositor speaking,
        // whatever it found wrong; the toolkit reports an error itself.
        if (object == display && event <= 1 && size >= 12) {
            greeting.state = WaylandGreeting::State::answered;
            return greeting;
        }
        if (object == callback && event == 0 && size == 12) {
            greeting.state = WaylandGreeting::State::answered;
            return greeting;
        }
        if (received.size() - at < size)
            return greeting;
        if (object != registry || event > 1) {
            greeting.state = WaylandGreeting::State::foreign;
            return greeting;
        }
        // wl_registry.global (0): the global's name, the interface as a
        // string (its length with the closing zero, then the bytes padded to
        // a word), and its version. global_remove (1) names no interface.
        if (event == 0) {
            const std::size_t length = size >= 16 ? word(received, at + 12) : 0;
            const std::size_t padded = (length + 3) / 4 * 4;
            if (length == 0 || size != 16 + padded + 4 || received[at + 16 + length - 1] != 0) {
                greeting.state = WaylandGreeting::State::foreign;
                return greeting;
            }
            greeting.interfaces.emplace_back(reinterpret_cast<const char*>(received.data() + at + 16), length - 1);
        }
        at += size;
    }
    return greeting;
}

} // namespace runtime
