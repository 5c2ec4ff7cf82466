#pragma once

// A Wayland compositor's first answers, read from the bytes of a fresh
// connection without libwayland: the start-up asks a display before the
// toolkit opens it (DisplayProbe.h), both whether it answers and which
// interfaces it offers.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace runtime {

// The two requests a fresh connection sends: the registry as object 2 and a
// sync whose callback is object 3, in the machine's own byte order as the
// protocol has it.
[[nodiscard]] std::vector<std::uint32_t> greetingRequests();

struct WaylandGreeting {
    enum class State : std::uint8_t {
        // Every message so far is whole and well formed; the sync's answer
        // has not come yet.
        waiting,
        // The sync's callback is done, or the display sent an error: a
        // compositor answered.
        answered,
        // A message no compositor sends to these requests: another protocol.
        foreign,
    };
    State state = State::waiting;
    // The interfaces the registry announced before the sync was done.
    std::vector<std::string> interfaces;
};

// Reads the answers to greetingRequests() from the bytes received so far.
[[nodiscard]] WaylandGreeting readGreeting(std::span<const unsigned char> received);

} // namespace runtime
