#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::render
{

// A hidden temporary file beside the final output. Audio is written here and
// renamed over the target in one step once it is complete, so a failed or
// interrupted render never leaves a partial file under the output's name.
class PendingOutput
{
public:
    explicit PendingOutput (const juce::File& target);
    ~PendingOutput(); // deletes the temporary file unless committed

    const juce::File& getTemporaryFile() const { return temporary; }

    // Renames the temporary file to the target (replacing it). Returns an
    // empty string or the reason it failed.
    juce::String commit();

private:
    juce::File target, temporary;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (PendingOutput)
};

} // namespace veltrane::render
