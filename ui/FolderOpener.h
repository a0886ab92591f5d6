#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::ui
{

// Opens a folder in the desktop's file browser. On Linux: xdg-open with the path
// as its own argument, no shell, so no character of the path is interpreted; the
// opener is waited for, without blocking, once it has exited, so it leaves no
// zombie process behind. Returns false when the opener could not be started.
bool openInFileBrowser (const juce::File& folder);

} // namespace veltrane::ui
