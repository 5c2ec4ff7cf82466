/*
 * Navigation handlers for the windows: each holds a shared reference to its own window for the
 * whole call, then shows another window's default instance, unloads its own window or ends the
 * program, and always reports ok.
 */
#include "windows/Handlers.h"

namespace windows {

using forms::Ref;

forms::Status switchMainWindow(forms::Runtime& runtime, forms::ObjectId self, std::string_view target)
{
    const Ref window = Ref::share(runtime, self);
    const Ref other = forms::defaultInstance(runtime, target);
    forms::Show(other);
    forms::Unload(window);
    return forms::status::ok;
}

forms::Status showWindow(forms::Runtime& runtime, forms::ObjectId self, std::string_view kind)
{
    const Ref window = Ref::share(runtime, self);
    const Ref other = forms::defaultInstance(runtime, kind);
    forms::Show(other);
    return forms::status::ok;
}

forms::Status unloadSelf(forms::Runtime& runtime, forms::ObjectId self)
{
    const Ref window = Ref::share(runtime, self);
    forms::Unload(window);
    return forms::status::ok;
}

forms::Status endProgram(forms::Runtime& runtime, forms::ObjectId self)
{
    const Ref window = Ref::share(runtime, self);
    // Ends the whole runtime, not just this window, while the reference to it is still held.
    forms::End(runtime);
    return forms::status::ok;
}

} // namespace windows
