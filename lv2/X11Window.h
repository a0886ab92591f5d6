#pragma once

// What the editor's embedded window needs from the X server beyond what JUCE
// does, through a display connection of its own (window ids and atoms are the
// server's, whichever connection asks).
namespace veltrane::lv2::x11
{

// Creates the window-manager atoms JUCE looks up but does not create: on a
// server where no toolkit has made them yet (a bare Xvfb, a host without a
// window manager) JUCE would set properties named by atom 0, which is fatal.
// Call before the first JUCE window of the process.
void createWindowAtoms();

// Hosts that embed an X11 UI (suil in jalv, Ardour) keep the window at least as
// large as the UI asked for unless its size hints give a smaller minimum: this
// gives one, so that a smaller host window shrinks the editor rather than cutting it.
void allowShrinking (void* window, int minimumWidth, int minimumHeight);

} // namespace veltrane::lv2::x11
