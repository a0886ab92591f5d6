// Band frequency and Q fields: drag, scroll, or double-click and type.

#include "ui/DragField.h"

#include "ui/ControlAccessibility.h"
#include "ui/Controls.h"
#include "ui/LookAndFeel.h"

#include <cmath>

namespace veltrane::ui
{

// The typing box. A click elsewhere gives nothing the keyboard focus, so it
// would leave the box focused, open and uncommitted. While it is open it is
// modal for presses only: a press anywhere else reaches it first, commits, and
// then goes on to what it was aimed at (which so acts on the committed value).
// Moves, the wheel and hover pass as usual.
class DragField::FieldEditor final : public juce::TextEditor
{
public:
    explicit FieldEditor (std::function<void()> pressedElsewhere) : onPressElsewhere (std::move (pressedElsewhere)) {}
    ~FieldEditor() override { releasePresses(); }

    // Not holding while the modal state starts and ends: JUCE would send the
    // component under the mouse a made-up exit and enter.
    void holdPresses()
    {
        enterModalState (false);
        holding = true;
    }
    void releasePresses()
    {
        holding = false;
        exitModalState (0);
    }

    bool canModalEventBeSentToComponent (const juce::Component*) override
    {
        return ! (holding && juce::Desktop::getInstance().getNumDraggingMouseSources() > 0);
    }
    void inputAttemptWhenModal() override
    {
        if (holding)
            onPressElsewhere();
    }

private:
    std::function<void()> onPressElsewhere;
    bool holding = false;
};

DragField::DragField (juce::RangedAudioParameter& p, Kind k, juce::Colour c)
    : GestureControl (p, [this] (float) { repaint(); }), kind (k), colour (c)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTooltip (kind == Kind::frequency
                    ? "Frequency: drag, scroll or double-click to type. Shift/Ctrl: fine, Alt-click: reset"
                    : "Q (bandwidth): drag, scroll or double-click to type. Shift/Ctrl: fine, Alt-click: reset");
    gesture.sendInitialUpdate();
}

DragField::~DragField()
{
    // An open editor would commit on focus loss: detach it before anything here is gone.
    if (editor != nullptr)
        editor->removeListener (this);
    editor.reset();
    closingEditor.reset();
}

juce::TextEditor* DragField::textEditor() const
{
    return editor.get();
}

juce::String DragField::valueText() const
{
    return kind == Kind::frequency ? formatFrequency (value) : juce::String (value, 2);
}

std::optional<double> DragField::parseTyped (const juce::String& typed, Kind kind)
{
    auto text = typed.trim().toLowerCase().removeCharacters (" ");
    double multiplier = 1.0;
    if (kind == Kind::frequency)
    {
        if (text.endsWith ("khz"))
        {
            text = text.dropLastCharacters (3);
            multiplier = 1000.0;
        }
        else if (text.endsWith ("hz"))
        {
            text = text.dropLastCharacters (2);
        }
        else if (text.endsWith ("k"))
        {
            text = text.dropLastCharacters (1);
            multiplier = 1000.0;
        }
    }
    const int first = text.indexOfAnyOf ("0123456789.");
    if (first < 0 || ! text.containsAnyOf ("0123456789"))
        return {};

    // A decimal literal from there: digits, fraction, exponent; no sign, no hex.
    const auto s = text.substring (first).toStdString();
    size_t i = 0, mantissaDigits = 0;
    auto digitsFrom = [&s] (size_t& at) {
        size_t n = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at, ++n;
        return n;
    };
    mantissaDigits += digitsFrom (i);
    if (i < s.size() && s[i] == '.')
    {
        ++i;
        mantissaDigits += digitsFrom (i);
    }
    if (mantissaDigits == 0)
        return {};
    if (i < s.size() && s[i] == 'e')
    {
        size_t e = i + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        if (digitsFrom (e) > 0)
            i = e;
    }
    const double number = std::strtod (s.substr (0, i).c_str(), nullptr) * multiplier;
    if (! std::isfinite (number))
        return {};
    return number;
}

void DragField::openEditor()
{
    typedFromKeyboard = false;
    if (editor != nullptr)
    {
        editor->removeListener (this);
        editor.reset();
    }
    editor = std::make_unique<FieldEditor> ([this] { commitEditor(); });
    editor->setJustification (juce::Justification::centred);
    editor->setFont (monoFont (13.0f, true)); // before the text: it applies to text added later
    editor->setIndents (2, 3);
    editor->setColour (juce::TextEditor::backgroundColourId, colours::deep);
    editor->setColour (juce::TextEditor::outlineColourId, colour);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, colour);
    editor->setText (valueText(), false);
    editor->addListener (this);
    addAndMakeVisible (*editor);
    resized();
    editor->selectAll();
    editor->grabKeyboardFocus();
    editor->holdPresses();
    repaint();
}

void DragField::commitEditor()
{
    if (editor == nullptr || ! editor->isVisible())
        return;
    if (const auto typed = parseTyped (editor->getText(), kind))
        gesture.setOnce ((float) juce::jlimit ((double) gesture.start(), (double) gesture.end(), *typed));
    closeEditor();
}

void DragField::closeEditor()
{
    if (editor == nullptr)
        return;
    editor->removeListener (this);
    editor->releasePresses();
    editor->setVisible (false);
    // Never deleted inside its own callback: parked here, deleted by a posted call
    // that does nothing once the field is gone.
    closingEditor = std::move (editor);
    // Hiding the box handed its focus to the field: keep it only when the keyboard opened the box.
    if (! typedFromKeyboard && hasKeyboardFocus (false))
        giveAwayKeyboardFocus();
    juce::MessageManager::callAsync ([field = juce::Component::SafePointer<DragField> (this)] {
        if (field != nullptr)
            field->closingEditor.reset();
    });
    repaint();
}

void DragField::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commitEditor();
}

void DragField::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeEditor();
}

void DragField::textEditorFocusLost (juce::TextEditor&)
{
    commitEditor();
}

void DragField::resized()
{
    if (editor != nullptr)
        editor->setBounds (3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, getHeight() - 6));
}

void DragField::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colours::well);
    g.fillRoundedRectangle (bounds, 9.0f);
    g.setColour (dragging || hover ? colour.withAlpha ((juce::uint8) 0x99)
                                   : colours::edgeBase.withAlpha ((juce::uint8) 0x24));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 9.0f, 1.0f);
    if (editor != nullptr && editor->isVisible())
        return;

    g.setFont (monoFont (13.0f, true));
    if (kind == Kind::frequency)
    {
        g.setColour (colours::text);
        g.drawText (formatFrequency (value), bounds, juce::Justification::centred, false);
        return;
    }
    drawLabel (g, "Q", bounds.withLeft (9.0f), colours::label, 10.0f, juce::Justification::centredLeft, 0.14f);
    g.setColour (colours::text);
    g.setFont (monoFont (13.0f, true));
    g.drawText (juce::String (value, 2), bounds.withTrimmedRight (9.0f), juce::Justification::centredRight, false);
}

// 150 pixels per octave of frequency; Q a little faster. Up raises.
float DragField::dragged (float from, juce::Point<float> movement, float fine) const
{
    const float rate = kind == Kind::frequency ? 1.0f / 150.0f : 1.0f / 120.0f;
    return from * std::exp2 (-movement.y * rate * fine);
}

// One semitone per step for frequency.
float DragField::stepped (float from, float steps, float fine) const
{
    const float rate = kind == Kind::frequency ? 1.0f / 12.0f : 0.25f;
    return from * std::exp2 (steps * rate * fine);
}

bool DragField::activated()
{
    openEditor();
    typedFromKeyboard = true;
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> DragField::createAccessibilityHandler()
{
    return parameterAccessibility (
        *this, gesture.parameter, juce::AccessibilityRole::slider,
        [this] (double v) { gesture.setOnce ((float) v); },
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                [this] { openEditor(); }));
}

} // namespace veltrane::ui
