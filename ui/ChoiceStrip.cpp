// Rows of labelled cells for choice and boolean parameters.

#include "ui/ChoiceStrip.h"

#include "ui/ControlAccessibility.h"
#include "ui/LookAndFeel.h"

namespace veltrane::ui
{

// The callback is the one place that writes the selection: clicks, keys and assistive technology
// send an index to the gesture, and the strip shows what comes back. The gesture is the last
// member, so the fields its callback touches exist before it does.
ChoiceStrip::ChoiceStrip (juce::RangedAudioParameter& p, const juce::StringArray& labelTexts, Style s, juce::Colour c)
    : labels (labelTexts), style (s), colour (c),
      gesture (p, [this] (float v) {
          selected = juce::roundToInt (v);
          repaint();
      })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (p.getName (100));
    gesture.sendInitialUpdate();
}

// Measures the labels once and keeps the widths until the public textHeight changes; the starting
// height of -1 forces the first measurement. Widths come from the medium weight even for the
// selected label, which is painted demi-bold, so cells do not shift when the selection changes.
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
    // Returning here also keeps an empty label list from dividing by zero below.
    if (index < 0 || index >= n)
        return {};
    const float w = (float) getWidth(), h = (float) getHeight();
    if (style == Style::segmented)
        return { (float) index * w / (float) n, 0.0f, w / (float) n, h };

    float natural = 0.0f;
    for (int i = 0; i < n; ++i)
        natural += labelWidth (i) + 20.0f;
    // Each cell gets its label plus 20 pixels, and what is left after the 2-pixel margins and gaps
    // is shared equally. At width 200 with labels of 20, 30 and 40, 42 pixels remain, so each cell
    // grows by 14: they start at 2, 58 and 124, and the last ends at 198. When the labels need
    // more than the width, the spare is 0 and the cells keep their natural size.
    const float spare = juce::jmax (0.0f, w - 4.0f - (float) (n - 1) * 2.0f - natural) / (float) n;
    float x = 2.0f;
    for (int i = 0; i < index; ++i)
        x += labelWidth (i) + 20.0f + spare + 2.0f;
    return { x, 2.0f, labelWidth (index) + 20.0f + spare, h - 4.0f };
}

int ChoiceStrip::hitCell (juce::Point<float> p) const
{
    // One extra pixel on each side closes the 2-pixel gap, so no dead strip is left between
    // neighbours; the 4 above and below cover the margin there.
    for (int i = 0; i < labels.size(); ++i)
        if (cell (i).expanded (1.0f, 4.0f).contains (p))
            return i;
    return -1;
}

void ChoiceStrip::mouseMove (const juce::MouseEvent& e)
{
    const int hit = hitCell (e.position);
    // Mouse moves arrive far more often than the hovered cell changes, so only a change repaints.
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
    // Pressing the selected cell starts no gesture. The selection is not touched here; the
    // gesture's callback sets it.
    if (hit >= 0 && hit != selected)
        gesture.setOnce ((float) hit);
}

void ChoiceStrip::choose (int index)
{
    const int last = labels.size() - 1;
    // Clamping lets callers step without checking the ends: with three labels, raising from 2 asks
    // for 3 and gets 2.
    if (last >= 0)
        gesture.setOnce ((float) juce::jlimit (0, last, index));
}

bool ChoiceStrip::act (KeyAction action, const juce::ModifierKeys&)
{
    switch (action)
    {
        case KeyAction::raise: choose (selected + 1); break;
        case KeyAction::lower: choose (selected - 1); break;
        case KeyAction::toStart: choose (0); break;
        case KeyAction::toEnd: choose (labels.size() - 1); break;
        case KeyAction::reset: gesture.reset(); break;
        // The wrap is worked out here because choose() would stop at the last cell; with two cells
        // this toggles.
        case KeyAction::activate: choose (selected + 1 < labels.size() ? selected + 1 : 0); break;
        // False reports the key as unused, while an arrow pressed at the end of the row still
        // counts as used.
        case KeyAction::none: return false;
    }
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceStrip::createAccessibilityHandler()
{
    // The incoming value is a real one, here the cell index, so it is rounded and then clamped by
    // choose().
    return parameterAccessibility (*this, gesture.parameter, juce::AccessibilityRole::slider,
                                   [this] (double v) { choose (juce::roundToInt (v)); });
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
            // Cells are filled as plain rectangles, and this clip gives the outer ones their
            // rounded corners. The saved state ends before the border is stroked, so the clip does
            // not cut into it.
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
            // Set again for each plain cell, because the selected one leaves the demi-bold font
            // behind.
            g.setFont (plain);
        }
        g.drawText (labels[i], r, juce::Justification::centred, false);
    }
}

} // namespace veltrane::ui
