#pragma once

#include "ui/GestureControl.h"

#include <memory>
#include <optional>

namespace veltrane::ui
{

// A band's frequency or Q: drag, scroll, or double-click (or Return) and type.
class DragField : public GestureControl, private juce::TextEditor::Listener
{
public:
    enum class Kind
    {
        frequency,
        q
    };

    DragField (juce::RangedAudioParameter& parameter, Kind kind, juce::Colour colour);
    ~DragField() override;

    void commitEditor();
    void closeEditor();
    juce::TextEditor* textEditor() const;

    // What typed text means, or nothing when it holds no readable number.
    static std::optional<double> parseTyped (const juce::String& text, Kind kind);

    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    float dragged (float from, juce::Point<float> movement, float fine) const override;
    float stepped (float from, float steps, float fine) const override;
    void doubleClicked() override { openEditor(); }
    bool activated() override;
    void openEditor();
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    juce::String valueText() const;

    class FieldEditor;

    Kind kind;
    juce::Colour colour;
    std::unique_ptr<FieldEditor> editor;
    std::unique_ptr<FieldEditor> closingEditor; // hidden, deleted by a posted call
    bool typedFromKeyboard = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragField)
};

} // namespace veltrane::ui
