// What assistive technology reads from a parameter control.

#include "ui/ControlAccessibility.h"

namespace veltrane::ui
{

namespace
{
// Presents the parameter in real units, although the parameter itself reports 0 to 1. It is held
// by reference and must outlive this object. An empty setReal makes the value read-only, and
// setValue() then does nothing.
class ParameterValue final : public juce::AccessibilityValueInterface
{
public:
    ParameterValue (juce::RangedAudioParameter& p, std::function<void (double)> set)
        : parameter (p), setReal (std::move (set))
    {
    }

    bool isReadOnly() const override { return setReal == nullptr; }
    double getCurrentValue() const override { return parameter.convertFrom0to1 (parameter.getValue()); }
    void setValue (double newValue) override
    {
        if (setReal != nullptr)
            setReal (newValue);
    }
    juce::String getCurrentValueAsString() const override { return parameter.getCurrentValueAsText(); }
    void setValueAsString (const juce::String& text) override
    {
        // getValueForText gives a 0 to 1 position, so it is turned into real units before it
        // passes through setValue() and its null check.
        setValue (parameter.convertFrom0to1 (parameter.getValueForText (text)));
    }
    AccessibleValueRange getRange() const override
    {
        // The limits are in the same real units as getCurrentValue(), not 0 to 1.
        const auto& range = parameter.getNormalisableRange();
        return { { range.start, range.end }, range.interval };
    }

private:
    juce::RangedAudioParameter& parameter;
    std::function<void (double)> setReal;
};

// Carries text alone: the number is a fixed 0 and the range is left empty. The function runs on
// each read, so the text is current; it must be callable, since calling an empty std::function
// throws.
class ShownText final : public juce::AccessibilityValueInterface
{
public:
    explicit ShownText (std::function<juce::String()> text) : shown (std::move (text)) {}
    bool isReadOnly() const override { return true; }
    double getCurrentValue() const override { return 0.0; }
    juce::String getCurrentValueAsString() const override { return shown(); }
    void setValue (double) override {}
    void setValueAsString (const juce::String&) override {}
    AccessibleValueRange getRange() const override { return {}; }

private:
    std::function<juce::String()> shown;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> parameterAccessibility (juce::Component& control,
                                                                    juce::RangedAudioParameter& parameter,
                                                                    juce::AccessibilityRole role,
                                                                    std::function<void (double)> setReal,
                                                                    juce::AccessibilityActions actions)
{
    // The handler owns the value object and, through it, setReal, so whatever that callback
    // captures must live as long as the handler.
    return std::make_unique<juce::AccessibilityHandler> (
        control, role, std::move (actions),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ParameterValue> (parameter, std::move (setReal)) });
}

std::unique_ptr<juce::AccessibilityHandler> textAccessibility (juce::Component& control, juce::AccessibilityRole role,
                                                               std::function<juce::String()> valueText,
                                                               juce::AccessibilityActions actions)
{
    // The value ignores writes, so assistive technology can change something only through the
    // actions.
    return std::make_unique<juce::AccessibilityHandler> (
        control, role, std::move (actions),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ShownText> (std::move (valueText)) });
}

} // namespace veltrane::ui
