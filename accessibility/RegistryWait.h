#pragma once

// Keeps the toolkit's AT-SPI bridge off until the accessibility registry
// answers. Once it has the accessibility bus, the bridge registers the
// program with the registry and asks it which events screen readers listen
// to, each time waiting on the main thread for up to 25 seconds, and asks
// again each time the registry announces a listener: a registry that is
// stopped, or a process that holds its name and never answers, would leave
// the windows undrawn and deaf to input for that long, again and again. The
// wait asks the registry the same question first, without waiting on it; the
// bridge gets the bus once the registry has answered. Until then the program
// works without screen readers, and says so in one line.

#include <memory>

namespace runtime {

class RegistryWait {
public:
    // Once the QApplication exists and before the event loop runs.
    RegistryWait();
    ~RegistryWait();
    RegistryWait(const RegistryWait&) = delete;
    RegistryWait& operator=(const RegistryWait&) = delete;

private:
    class Wait;
    std::unique_ptr<Wait> m_wait;
};

} // namespace runtime
