#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::test
{

// A temporary folder that HOME points at for the whole test binary, set before
// main() so that no processor ever scans or writes the real user's folders.
juce::File sandboxHome();

} // namespace veltrane::test
