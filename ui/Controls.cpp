#include "ui/Controls.h"

#include "dsp/Saturation.h"
#include "ui/LookAndFeel.h"

#include <cmath>

namespace veltrane::ui
{

//==============================================================================
juce::String formatFrequency (float hz)
{
    if (! std::isfinite (hz))
        hz = 0.0f;
    // From 9995 Hz two decimals would print "10.00 kHz"; one decimal reads better.
    if (hz >= 9995.0f)
    {
        auto text = juce::String (hz / 1000.0f, 1);
        if (text.endsWith (".0"))
            text = text.dropLastCharacters (2);
        return text + " kHz";
    }
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 2) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

juce::String formatSigned (float value, int decimals)
{
    if (! std::isfinite (value))
        value = 0.0f;
    decimals = juce::jmax (0, decimals);
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round ((double) value * scale); // halves away from zero
    const double magnitude = std::abs (rounded) / scale;
    const auto digits = decimals == 0 ? juce::String ((juce::int64) std::abs (rounded)) : juce::String (magnitude, decimals);
    if (rounded > 0.0)
        return "+" + digits;
    if (rounded < 0.0)
        return juce::String::charToString ((juce::juce_wchar) 0x2212) + digits;
    return digits;
}

void drawTransferGlyph (juce::Graphics& g, juce::Rectangle<float> area, int type, juce::Colour colour, float thickness)
{
    const float x = area.getX(), y = area.getY();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    g.fillRect (x, y + 9.5f, 20.0f, 1.0f);
    g.fillRect (x + 9.5f, y, 1.0f, 20.0f);

    constexpr int points = 49;
    constexpr int bitCrusher = 7;
    const float drive = type == bitCrusher ? 9.0f : 3.0f; // the crusher needs more to show its steps
    float out[points];
    float peak = 0.000001f;
    for (int i = 0; i < points; ++i)
    {
        const float v = dsp::saturate (type, -1.0f + 2.0f * (float) i / 48.0f, drive);
        out[i] = std::isfinite (v) ? v : 0.0f;
        peak = juce::jmax (peak, std::abs (out[i]));
    }
    juce::Path curve;
    curve.preallocateSpace (3 * points);
    for (int i = 0; i < points; ++i)
    {
        const juce::Point<float> p (x + 1.0f + 18.0f * (float) i / 48.0f, y + 10.0f - 7.5f * out[i] / peak);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawShiftArrow (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour)
{
    const float cx = centre.x, cy = centre.y;
    juce::Path arrow;
    arrow.startNewSubPath (cx, cy - 4.5f);
    arrow.lineTo (cx + 4.05f, cy);
    arrow.lineTo (cx + 1.98f, cy);
    arrow.lineTo (cx + 1.98f, cy + 4.5f);
    arrow.lineTo (cx - 1.98f, cy + 4.5f);
    arrow.lineTo (cx - 1.98f, cy);
    arrow.lineTo (cx - 4.05f, cy);
    arrow.closeSubPath();
    g.setColour (colour);
    g.strokePath (arrow, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

float fineFactor (const juce::ModifierKeys& mods)
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() ? 0.2f : 1.0f;
}

float wheelSteps (const juce::MouseWheelDetails& wheel)
{
    // 0.47 is one notch of a mouse wheel as JUCE reports it.
    float steps = wheel.deltaY / 0.47f;
    if (wheel.isReversed)
        steps = -steps;
    if (! (std::abs (steps) >= 0.0001f)) // NaN included
        return 0.0f;
    return juce::jlimit (-3.0f, 3.0f, steps);
}

//==============================================================================
ParameterGesture::ParameterGesture (juce::RangedAudioParameter& p, std::function<void (float)> onValue)
    : parameter (p), attachment (p, std::move (onValue))
{
}

ParameterGesture::~ParameterGesture()
{
    finish();
}

void ParameterGesture::sendInitialUpdate()
{
    attachment.sendInitialUpdate();
}

float ParameterGesture::clamp (float v) const
{
    return juce::jlimit (start(), end(), std::isfinite (v) ? v : start());
}

float ParameterGesture::defaultValue() const
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

void ParameterGesture::begin()
{
    if (! gestureRunning)
        attachment.beginGesture();
    gestureRunning = true;
}

void ParameterGesture::send (float v)
{
    attachment.setValueAsPartOfGesture (clamp (v));
}

void ParameterGesture::finish()
{
    if (gestureRunning)
        attachment.endGesture();
    gestureRunning = false;
}

void ParameterGesture::setOnce (float v)
{
    attachment.setValueAsCompleteGesture (clamp (v));
}

//==============================================================================
ChoiceStrip::ChoiceStrip (juce::RangedAudioParameter& p, const juce::StringArray& labelTexts, Style s, juce::Colour c)
    : labels (labelTexts), style (s), colour (c),
      gesture (p, [this] (float v)
               {
                   selected = juce::roundToInt (v);
                   repaint();
               })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    gesture.sendInitialUpdate();
}

float ChoiceStrip::labelWidth (int index) const
{
    if (measuredHeight != textHeight || measuredWidths.size() != labels.size())
    {
        const auto font = uiFont (textHeight, Weight::medium);
        measuredWidths.clearQuick();
        for (const auto& l : labels)
            measuredWidths.add (font.getStringWidthFloat (l));
        measuredHeight = textHeight;
    }
    return measuredWidths[index];
}

juce::Rectangle<float> ChoiceStrip::cell (int index) const
{
    const int n = labels.size();
    if (index < 0 || index >= n)
        return {};
    const float w = (float) getWidth(), h = (float) getHeight();
    if (style == Style::segmented)
        return { (float) index * w / (float) n, 0.0f, w / (float) n, h };

    float natural = 0.0f;
    for (int i = 0; i < n; ++i)
        natural += labelWidth (i) + 20.0f;
    const float spare = juce::jmax (0.0f, w - 4.0f - (float) (n - 1) * 2.0f - natural) / (float) n;
    float x = 2.0f;
    for (int i = 0; i < index; ++i)
        x += labelWidth (i) + 20.0f + spare + 2.0f;
    return { x, 2.0f, labelWidth (index) + 20.0f + spare, h - 4.0f };
}

int ChoiceStrip::hitCell (juce::Point<float> p) const
{
    for (int i = 0; i < labels.size(); ++i)
        if (cell (i).expanded (1.0f, 4.0f).contains (p))
            return i;
    return -1;
}

void ChoiceStrip::mouseMove (const juce::MouseEvent& e)
{
    const int hit = hitCell (e.position);
    if (hit != hovered)
    {
        hovered = hit;
        repaint();
    }
}

void ChoiceStrip::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void ChoiceStrip::mouseDown (const juce::MouseEvent& e)
{
    const int hit = hitCell (e.position);
    if (hit >= 0 && hit != selected)
        gesture.setOnce ((float) hit);
}

void ChoiceStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (style == Style::segmented)
    {
        {
            juce::Graphics::ScopedSaveState clip (g);
            juce::Path outline;
            outline.addRoundedRectangle (bounds, 9.0f);
            g.setColour (colours::well);
            g.fillPath (outline);
            g.reduceClipRegion (outline);
            if (selected >= 0 && selected < labels.size())
            {
                g.setColour (colour);
                g.fillRect (cell (selected));
            }
            if (hovered >= 0 && hovered != selected)
            {
                g.setColour (colour.withAlpha ((juce::uint8) 0x24));
                g.fillRect (cell (hovered));
            }
            g.setFont (uiFont (textHeight, Weight::demiBold));
            for (int i = 0; i < labels.size(); ++i)
            {
                g.setColour (i == selected ? juce::Colours::white : colours::textDim);
                g.drawText (labels[i], cell (i), juce::Justification::centred, false);
            }
        }
        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x1F));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 9.0f, 1.0f);
        return;
    }

    if (filledBackground)
    {
        g.setColour (colours::deep);
        g.fillRoundedRectangle (bounds, 9.0f);
    }
    const auto plain = uiFont (textHeight, Weight::medium);
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto r = cell (i);
        if (i == selected)
        {
            const bool hot = style == Style::hot;
            g.setGradientFill (juce::ColourGradient (hot ? colours::hotA : colours::accentA, r.getTopLeft(),
                                                     hot ? colours::hotB : colours::accentB, r.getBottomRight(), false));
            g.fillRoundedRectangle (r, 7.0f);
            g.setColour (juce::Colours::white);
            g.setFont (uiFont (textHeight, Weight::demiBold));
        }
        else
        {
            if (i == hovered)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
                g.fillRoundedRectangle (r, 7.0f);
            }
            g.setColour (colours::textDim);
            g.setFont (plain);
        }
        g.drawText (labels[i], r, juce::Justification::centred, false);
    }
}

//==============================================================================
RailSlider::RailSlider (juce::RangedAudioParameter& p, const juce::String& captionText, float track,
                        std::function<juce::String (float)> format)
    : caption (captionText.toUpperCase()),
      captionWidth (uiFont (10.5f, Weight::demiBold, 0.16f).getStringWidthFloat (caption)),
      trackWidth (track), formatter (std::move (format)), valueFont (monoFont (13.0f, true)),
      gesture (p, [this] (float v) { valueChanged (v); })
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    gesture.sendInitialUpdate();
}

void RailSlider::valueChanged (float newValue)
{
    value = newValue;
    valueText = formatter != nullptr ? formatter (value) : juce::String (value);
    valueTextWidth = valueFont.getStringWidthFloat (valueText);
    repaint();
}

juce::Rectangle<float> RailSlider::trackBounds() const
{
    return { captionWidth + 18.0f, (float) getHeight() / 2.0f - 3.0f, trackWidth, 6.0f };
}

juce::Rectangle<float> RailSlider::valueBounds() const
{
    const float left = captionWidth + 18.0f + trackWidth + 6.0f;
    return { left, 0.0f, juce::jmax (0.0f, (float) getWidth() - 10.0f - left), (float) getHeight() };
}

void RailSlider::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float h = bounds.getHeight();
    g.setColour (colours::stage);
    g.fillRoundedRectangle (bounds, 12.0f);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) (dragging || hover ? 0x3D : 0x1F)));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);

    drawLabel (g, caption, { 10.0f, 0.0f, captionWidth + 4.0f, h }, colours::label, 10.5f,
               juce::Justification::centredLeft, 0.16f);

    const auto track = trackBounds();
    g.setColour (colours::miniTrack);
    g.fillRoundedRectangle (track, 3.0f);

    const float range = gesture.end() - gesture.start();
    const float p = range > 0.0f ? juce::jlimit (0.0f, 1.0f, (value - gesture.start()) / range) : 0.0f;
    if (p > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (colours::accentA, track.getX(), 0.0f, colours::accentB,
                                                 track.getRight(), 0.0f, false));
        g.fillRoundedRectangle (track.withWidth (p * trackWidth), 3.0f);
    }
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (track.getX() + p * trackWidth - 2.0f, h / 2.0f - 9.0f, 4.0f, 18.0f, 2.0f);

    // The box is narrower than "+24.0" in the In slider: the text is drawn whole,
    // never curtailed, running into the gap before it, but kept 1 unit clear of
    // the thumb's furthest reach by a slight squeeze where it must be.
    g.setColour (juce::Colours::white);
    const auto box = valueBounds();
    const float room = box.getRight() - (track.getRight() + 3.0f);
    g.setFont (valueFont);
    if (valueTextWidth > room && room > 0.0f)
        g.setFont (valueFont.withHorizontalScale (room / valueTextWidth));
    g.drawText (valueText, box.withLeft (0.0f), juce::Justification::centredRight, false);
}

void RailSlider::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void RailSlider::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void RailSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        gesture.reset();
        return;
    }
    dragging = true;
    dragValue = value;
    lastMouse = e.position;
    gesture.begin();
    repaint();
}

void RailSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto d = e.position - lastMouse;
    lastMouse = e.position;
    // Right or up raises; 300 pixels cover the whole range.
    dragValue = gesture.clamp (dragValue + (gesture.end() - gesture.start()) * (d.x - d.y) / 300.0f * fineFactor (e.mods));
    gesture.send (dragValue);
}

void RailSlider::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        gesture.finish();
        repaint();
    }
}

void RailSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    dragging = false;
    gesture.finish();
    gesture.reset();
}

void RailSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float steps = wheelSteps (wheel);
    if (steps == 0.0f)
        return;
    const float delta = (gesture.end() - gesture.start()) / 96.0f * steps * fineFactor (e.mods);
    if (dragging)
    {
        dragValue = gesture.clamp (dragValue + delta);
        gesture.send (dragValue);
    }
    else
    {
        gesture.setOnce (value + delta);
    }
}

//==============================================================================
DragField::DragField (juce::RangedAudioParameter& p, Kind k, juce::Colour c)
    : kind (k), colour (c),
      gesture (p, [this] (float v)
               {
                   value = v;
                   repaint();
               })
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
    auto digitsFrom = [&s] (size_t& at)
    {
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
    if (editor != nullptr)
    {
        editor->removeListener (this);
        editor.reset();
    }
    editor = std::make_unique<juce::TextEditor>();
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
    editor->setVisible (false);
    // Never deleted inside its own callback: parked here, deleted by a posted call
    // that does nothing once the field is gone.
    closingEditor = std::move (editor);
    juce::MessageManager::callAsync ([field = juce::Component::SafePointer<DragField> (this)]
                                     {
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

void DragField::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void DragField::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void DragField::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        gesture.reset();
        repaint();
        return;
    }
    dragging = true;
    dragValue = value;
    lastMouseY = e.position.y;
    gesture.begin();
    repaint();
}

void DragField::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // 150 pixels per octave of frequency; Q a little faster.
    const float rate = kind == Kind::frequency ? 1.0f / 150.0f : 1.0f / 120.0f;
    dragValue = gesture.clamp (dragValue * std::exp2 ((lastMouseY - e.position.y) * rate * fineFactor (e.mods)));
    lastMouseY = e.position.y;
    gesture.send (dragValue);
}

void DragField::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        gesture.finish();
    }
    repaint();
}

void DragField::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        return;
    dragging = false;
    gesture.finish();
    openEditor();
}

void DragField::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float steps = wheelSteps (wheel);
    if (steps == 0.0f)
        return;
    // One semitone per step for frequency.
    const float rate = kind == Kind::frequency ? 1.0f / 12.0f : 0.25f;
    const float factor = std::exp2 (steps * rate * fineFactor (e.mods));
    if (dragging)
    {
        dragValue = gesture.clamp (dragValue * factor);
        gesture.send (dragValue);
    }
    else
    {
        gesture.setOnce (value * factor);
    }
}

//==============================================================================
SquareToggle::SquareToggle (const juce::String& text, juce::Colour c) : juce::Button (text), colour (c)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SquareToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    juce::Colour ink;
    if (getToggleState())
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0xBF));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
        ink = colour.brighter (0.4f);
    }
    else
    {
        g.setColour (down ? colours::well.brighter (0.2f) : colours::well);
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) (highlighted ? 0x52 : 0x29)));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
        ink = highlighted ? colours::text : colours::textDim;
    }
    g.setColour (ink);
    g.setFont (uiFont (12.0f, Weight::bold));
    g.drawText (getButtonText(), r, juce::Justification::centred, false);
}

//==============================================================================
LinkButton::LinkButton() : juce::Button ("Link")
{
    setClickingTogglesState (true);
}

void LinkButton::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float t = uiFont (14.0f, Weight::medium).getStringWidthFloat ("Link");
    const float x0 = w / 2.0f - (22.0f + t) / 2.0f; // glyph and word centred as one group
    links.clear();
    links.addRoundedRectangle (x0 - 0.5f, h / 2.0f - 3.0f, 9.0f, 6.0f, 3.0f);
    links.addRoundedRectangle (x0 + 5.5f, h / 2.0f - 3.0f, 9.0f, 6.0f, 3.0f);
    links.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f, x0 + 7.0f, h / 2.0f));
    wordArea = { x0 + 22.0f, 0.0f, t + 4.0f, h };
}

void LinkButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    g.setColour (on ? colours::accentA.withAlpha ((juce::uint8) 0x1F) : colours::stage);
    g.fillRoundedRectangle (bounds, 12.0f);
    g.setColour (on ? colours::accentA.withAlpha ((juce::uint8) 0x73)
                    : colours::edgeBase.withAlpha ((juce::uint8) (highlighted ? 0x3D : 0x1F)));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);

    g.setColour (on ? juce::Colour (0xFFBFA6FF) : colours::textDim.withAlpha ((juce::uint8) (highlighted ? 0xF2 : 0xB2)));
    g.strokePath (links, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setFont (uiFont (14.0f, Weight::medium));
    g.drawText ("Link", wordArea, juce::Justification::centredLeft, false);
}

} // namespace veltrane::ui
