/*
 * Makes each request on a short-lived X connection of its own, and does nothing when no display
 * can be opened.
 */
#include "lv2/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <initializer_list>

namespace veltrane::lv2::x11
{

void createWindowAtoms()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    // With False as its last argument XInternAtom creates a missing name, and returns the existing
    // atom for one the server already has.
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    XSync (display, False);
    XCloseDisplay (display);
}

void allowShrinking (void* window, int minimumWidth, int minimumHeight)
{
    if (window == nullptr)
        return;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    if (auto* hints = XAllocSizeHints())
    {
        // The flags name the fields that count, here only the minimum size.
        hints->flags = PMinSize;
        hints->min_width = minimumWidth;
        hints->min_height = minimumHeight;
        XSetWMNormalHints (display, (Window) (std::uintptr_t) window, hints);
        XFree (hints);
    }
    XSync (display, False);
    XCloseDisplay (display);
}

} // namespace veltrane::lv2::x11
