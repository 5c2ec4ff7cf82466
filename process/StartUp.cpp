// The start-up worker and the session-bus check.
#include "process/StartUp.h"

#include "runtime/Diagnostics.h"
#include "runtime/Look.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace runtime {

namespace {
    std::string machineId()
    {
        for (const char* path : { "/var/lib/dbus/machine-id", "/etc/machine-id" }) {
            std::ifstream file(path);
            std::string id;
            if (file >> id && !id.empty())
                return id;
        }
        return {};
    }

    // The atom of an existing name, or XCB_ATOM_NONE.
    xcb_atom_t existingAtom(xcb_connection_t* connection, const std::string& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        std::free(reply);
        return atom;
    }

    std::string propertyText(xcb_connection_t* connection, xcb_window_t window, const std::string& name)
    {
        const xcb_atom_t atom = existingAtom(connection, name);
        std::string text;
        if (atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_STRING, 0, 1024), nullptr);
            if (property && property->format == 8)
                text.assign(static_cast<const char*>(xcb_get_property_value(property)),
                    static_cast<std::size_t>(xcb_get_property_value_length(property)));
            std::free(property);
        }
        return text;
    }

    // dbus-launch owns a selection named after the user and the machine on
    // the display whose bus it runs, and puts the bus's address on the
    // owner's window; `address` receives it when it is there, and `probe`
    // the connection that asked.
    bool displayHasBus(const char* display, std::string& address, DisplayConnection& probe)
    {
        const std::string id = machineId();
        const passwd* user = getpwuid(getuid());
        if (id.empty() || !user)
            return true; // Cannot tell: leave it to libdbus.
        const std::string name = "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + id;
        xcb_connection_t* connection = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return true;
        }
        bool owned = false;
        const xcb_atom_t atom = existingAtom(connection, name);
        if (atom != XCB_ATOM_NONE) {
            xcb_get_selection_owner_reply_t* owner
                = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr);
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            if (owned)
                address = propertyText(connection, owner->owner, "_DBUS_SESSION_BUS_ADDRESS");
            std::free(owner);
        }
        probe.reset(connection);
        return owned;
    }
}

void DisplayConnectionCloser::operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }

bool sessionBusExists(std::string* displayAddress, DisplayConnection* probe)
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    if (const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR"); runtimeDir && *runtimeDir) {
        struct stat status { };
        if (stat((std::string(runtimeDir) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
            return true;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    std::string announced;
    DisplayConnection asked;
    const bool owned = displayHasBus(display, announced, asked);
    if (probe)
        *probe = std::move(asked);
    if (displayAddress)
        *displayAddress = announced;
    return owned;
}

StartUp::StartUp()
{
    // Without a bus nothing could be listening on it, screen readers
    // included (they find programs through the session bus), so none is
    // started. Set before any thread that reads the environment exists.
    std::string displayAddress;
    const bool bus = sessionBusExists(&displayAddress, &m_displayProbe);
    if (!bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // A bus the display announces is taken from there, as dbus-launch
    // would find it: libdbus would otherwise fork a dbus-launch to ask,
    // from a process with threads, whose child may then wait forever on a
    // lock another thread held at the fork.
    else if (!displayAddress.empty())
        setenv("DBUS_SESSION_BUS_ADDRESS", displayAddress.c_str(), 1);
    try {
        std::promise<void> configured;
        m_configured = configured.get_future();
        m_worker = std::thread(&StartUp::prepare, std::move(configured), m_application.get_future(), bus);
    } catch (const std::system_error& error) {
        throw NoThreads("cannot start a thread: " + error.code().message());
    }
}

void StartUp::prepare(std::promise<void> configured, std::future<void> applicationExists, bool bus)
{
    // The same configuration Qt would load itself a moment later.
    FcInit();
    configured.set_value();
    applicationExists.wait();
    if (!QCoreApplication::instance())
        return;
    // Qt's list of faces is shared by all threads; the main thread takes it
    // as it is when it first needs a font.
    (void)QFontDatabase::families();
    // Without these faces Thai shows as boxes and captions are cut; the
    // windows still open.
    for (const MissingFont& font : missingFonts())
        sayOnStandardError(
            std::string("font \"") + font.family + "\" is not installed (Debian package " + font.package + ")");
    if (bus)
        (void)QDBusConnection::sessionBus().isConnected();
}

StartUp::~StartUp() { join(); }

StartUp::Helping StartUp::withApplication()
{
    // The program never shows a menu bar outside its windows; without this
    // every menu bar would first ask the session bus for a global one.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    m_displayProbe.reset();
    m_released = true;
    m_application.set_value();
    // fontconfig loads its configuration in every thread that asks before
    // one has finished loading it. Were the toolkit to ask first here, both
    // threads would read every font folder, and where the caches are cold
    // both would write them and race to make the cache folder, one saying
    // "No writable cache directories". The worker is nearly always done by
    // now: the toolkit has connected to the display meanwhile.
    m_configured.wait();
    return Helping(*this);
}

void StartUp::join()
{
    if (!m_released) {
        m_released = true;
        m_application.set_value();
    }
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace runtime
