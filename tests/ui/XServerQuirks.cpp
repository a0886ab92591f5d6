// Two quirks of running the editor's tests on a bare X server (Xvfb), handled
// before main for every test of the binary:
//
// - Tests run in parallel processes on one server, and JUCE walks the window
//   tree, other processes' windows included (raising a window, asking about
//   focus). A window that closes in between makes the server answer BadWindow,
//   and Xlib's default handler ends the whole test process for it. JUCE installs
//   an ignoring handler only in standalone apps; this does the same here.
// - A server started without -noreset forgets its atoms whenever its last client
//   disconnects, so atoms interned by a short-lived connection before JUCE opens
//   its own are gone again when JUCE asks for them. One connection held open for
//   the life of the process keeps them.

#include <dlfcn.h>

namespace
{
using ErrorHandler = int (*) (void* display, void* event);
using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
using OpenDisplay = void* (*) (const char*);

int ignoreError (void*, void*) { return 0; }

const bool installed = []
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    if (auto set = (SetErrorHandler) dlsym (x11, "XSetErrorHandler"))
        set (ignoreError);
    if (auto open = (OpenDisplay) dlsym (x11, "XOpenDisplay"))
        open (nullptr); // never closed: the server keeps its atoms while the tests run
    return true;        // the library stays loaded: JUCE uses it too
}();
} // namespace
