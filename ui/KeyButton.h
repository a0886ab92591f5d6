#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// A button that Tab can focus and a click cannot (no hidden focus for later keys),
// pressed by Space or Return, with the focus ring over it.
class KeyButton : public juce::Button
{
public:
    KeyButton (const juce::String& name, float focusCornerRadius);

    bool keyPressed (const juce::KeyPress&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    const float cornerRadius;
};

} // namespace veltrane::ui
