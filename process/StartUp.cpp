// The start-up worker and the session-bus check.
#include "process/StartUp.h"

#include "runtime/Diagnostics.h"
#include "runtime/Look.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <qpa/qplatformnativeinterface.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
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
    // Whether Qt's Wayland platform will start its EGL integration as it
    // shows the first window: it asks the integration whether it can draw
    // the toolkit's title bar unless told to draw none or to use another
    // integration.
    bool toolkitStartsEgl()
    {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return false;
        for (const char* name : { "QT_WAYLAND_DISABLE_WINDOWDECORATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION",
                 "QT_WAYLAND_DISABLE_HW_INTEGRATION" })
            if (const char* value = std::getenv(name); value && *value && std::string(value) != "0")
                return false;
        return true;
    }

    // The toolkit's own eglInitialize on the same connection then finds the
    // display initialised: EGL gives the same display for the same native
    // display, and initialising it again only returns its version. It is
    // left to the toolkit, which ends it.
    void startEgl(void* waylandDisplay)
    {
        const EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, waylandDisplay, nullptr);
        EGLint major = 0, minor = 0;
        if (display != EGL_NO_DISPLAY)
            (void)eglInitialize(display, &major, &minor);
    }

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
    // Qt's Wayland platform (6.4) decorates a window only when its client
    // buffer integration can, and asking starts that integration: EGL on
    // the display's connection, which loads the GL driver (llvmpipe and
    // LLVM on a machine without a GPU) on the main thread as the first
    // window is shown, although the windows are drawn by the raster engine.
    // Started here on a thread of its own, on the toolkit's connection, it
    // is done, or nearly, when the main thread has built the first window.
    // The connection comes from Qt's platform native interface, which Qt
    // does not promise to keep (read from Qt 6.4.2): without it the program
    // says so, and the toolkit starts EGL itself.
    if (toolkitStartsEgl()) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        void* display = native ? native->nativeResourceForIntegration("wl_display") : nullptr;
        if (!display)
            sayOnStandardError("the toolkit's Wayland connection is not where the program looks for it: the first "
                               "window waits for EGL to start");
        else {
            try {
                m_graphics = std::thread(startEgl, display);
            } catch (const std::system_error&) {
                // The toolkit then starts EGL itself, as the window is shown.
            }
        }
    }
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
    if (m_graphics.joinable())
        m_graphics.join();
}

} // namespace runtime
