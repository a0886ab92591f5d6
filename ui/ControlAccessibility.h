#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace veltrane::ui
{

// An accessibility handler for a control bound to one parameter: the parameter's
// name, its value text as the parameter prints it, its real-unit range, and the
// given actions. Setting a value goes through `setReal` (the control's gesture).
std::unique_ptr<juce::AccessibilityHandler> parameterAccessibility (juce::Component& control,
                                                                    juce::RangedAudioParameter& parameter,
                                                                    juce::AccessibilityRole role,
                                                                    std::function<void (double)> setReal,
                                                                    juce::AccessibilityActions actions = {});

// A handler for a control that shows something other than one parameter: its
// title, a read-only value text and the given actions.
std::unique_ptr<juce::AccessibilityHandler> textAccessibility (juce::Component& control, juce::AccessibilityRole role,
                                                               std::function<juce::String()> valueText,
                                                               juce::AccessibilityActions actions = {});

} // namespace veltrane::ui
