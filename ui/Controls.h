#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace veltrane::ui
{

// "10 kHz", "2.50 kHz", "42 Hz".
juce::String formatFrequency (float hz);

// Rounded half away from zero; "+2.0", "−0.1" (U+2212) and an unsigned "0.0".
juce::String formatSigned (float value, int decimals);

// The transfer curve of saturation type `type` as a 20 x 20 icon at area's top-left.
void drawTransferGlyph (juce::Graphics& g, juce::Rectangle<float> area, int type, juce::Colour colour,
                        float thickness);

// An outlined upward arrow, about 8 x 9, around `centre`: the fine-mode hint.
void drawShiftArrow (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour);

// Shift, Ctrl or Command make every drag and wheel step five times finer.
float fineFactor (const juce::ModifierKeys& mods);

// Wheel steps of one event: deltaY / 0.47 (one notch is one step), flipped when
// the wheel is reversed, clamped to -3..3; 0 for an event under 0.0001 steps.
float wheelSteps (const juce::MouseWheelDetails& wheel);

// Edits one parameter through its attachment: gestures while dragging, complete
// gestures for clicks and wheel events, every value clamped to the range. The
// attachment sends nothing whose normalised value equals the parameter's.
class ParameterGesture
{
public:
    ParameterGesture (juce::RangedAudioParameter& parameter, std::function<void (float)> onValue);
    ~ParameterGesture();

    // Hands the current value to onValue at once.
    void sendInitialUpdate();

    float start() const { return parameter.getNormalisableRange().start; }
    float end() const { return parameter.getNormalisableRange().end; }
    float clamp (float value) const;
    float defaultValue() const;

    void begin();
    void send (float value); // part of the running gesture
    void finish();           // ends the running gesture, if any
    bool running() const { return gestureRunning; }

    void setOnce (float value); // one complete gesture
    void reset() { setOnce (defaultValue()); }

    // A mouse press: Alt resets to the default as one complete gesture and starts
    // no drag (false); any other press begins a gesture from `shown` (true).
    bool press (const juce::ModifierKeys& mods, float shown, float& dragValue);

    // A wheel step, `apply` mapping a value to its stepped value: part of the
    // running drag, or else one complete gesture from `shown`.
    template <typename Apply>
    void step (bool dragging, float& dragValue, float shown, Apply&& apply)
    {
        if (dragging)
        {
            dragValue = clamp (apply (dragValue));
            send (dragValue);
        }
        else
        {
            setOnce (apply (shown));
        }
    }

    juce::RangedAudioParameter& parameter;

private:
    juce::ParameterAttachment attachment;
    bool gestureRunning = false;
};

// A row of labelled cells, one per choice of a choice or boolean parameter.
class ChoiceStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Style
    {
        accent,
        hot,
        segmented
    };

    ChoiceStrip (juce::RangedAudioParameter& parameter, const juce::StringArray& labels, Style style,
                 juce::Colour colour);

    juce::Rectangle<float> cell (int index) const;
    int selectedIndex() const { return selected; }
    int hoveredIndex() const { return hovered; }

    float textHeight = 12.0f;
    bool filledBackground = false;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    int hitCell (juce::Point<float> p) const;
    float labelWidth (int index) const;

    juce::StringArray labels;
    Style style;
    juce::Colour colour;
    int selected = 0;
    int hovered = -1;
    mutable float measuredHeight = -1.0f; // label widths depend on textHeight only
    mutable juce::Array<float> measuredWidths;
    ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceStrip)
};

// Caption, a short horizontal track with a thumb, and the value.
class RailSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    RailSlider (juce::RangedAudioParameter& parameter, const juce::String& caption, float trackWidth,
                std::function<juce::String (float)> formatter);

    float displayedValue() const { return value; }
    juce::Rectangle<float> trackBounds() const;
    juce::Rectangle<float> valueBounds() const;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void valueChanged (float newValue);
    juce::String textFor (float value) const;

    juce::String caption; // upper case, as drawn
    float captionWidth;
    float trackWidth;
    std::function<juce::String (float)> formatter;
    juce::Font valueFont;
    float value = 0.0f;
    float dragValue = 0.0f;
    juce::Point<float> lastMouse;
    bool dragging = false;
    bool hover = false; // from enter and exit: isMouseOver() asks the system pointer
    juce::String valueText;
    float widestValue = 0.0f; // of every text the range can show
    ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RailSlider)
};

// A band's frequency or Q: drag, scroll, or double-click and type.
class DragField : public juce::Component, public juce::SettableTooltipClient, private juce::TextEditor::Listener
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
    float displayedValue() const { return value; }

    // What typed text means, or nothing when it holds no readable number.
    static std::optional<double> parseTyped (const juce::String& text, Kind kind);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void openEditor();
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    juce::String valueText() const;

    class FieldEditor;

    Kind kind;
    juce::Colour colour;
    float value = 0.0f;
    float dragValue = 0.0f;
    float lastMouseY = 0.0f;
    bool dragging = false;
    bool hover = false;
    std::unique_ptr<FieldEditor> editor;
    std::unique_ptr<FieldEditor> closingEditor; // hidden, deleted by a posted call
    ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragField)
};

// A small rounded square with a short text, for a boolean parameter.
class SquareToggle : public juce::Button
{
public:
    SquareToggle (const juce::String& text, juce::Colour colour);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Colour colour;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquareToggle)
};

// The input/output link: a pill with a chain-link glyph and "Link".
class LinkButton : public juce::Button
{
public:
    LinkButton();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;

private:
    // Both change with the size only.
    juce::Path links;
    juce::Rectangle<float> wordArea;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkButton)
};

} // namespace veltrane::ui
