#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::test
{

// Every repaint request of a component or any of its visible children travels
// up to the top-level component; this records them there, without a window.
// Install it on the top-level component, which then owns it.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& install (juce::Component& topLevel)
    {
        auto* counter = new RepaintCounter();
        topLevel.setCachedComponentImage (counter);
        return *counter;
    }

    int count() const { return requests; }
    const juce::RectangleList<int>& areas() const { return invalidated; }
    void reset()
    {
        requests = 0;
        invalidated.clear();
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++requests;
        invalidated.add ({ 0, 0, 1 << 16, 1 << 16 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++requests;
        invalidated.add (area);
        return true;
    }
    void releaseResources() override {}

private:
    RepaintCounter() = default;
    int requests = 0;
    juce::RectangleList<int> invalidated;
};

} // namespace veltrane::test
