/*
 * Provides the colour ramps, fonts and shared painting of the interface, and styles the stock JUCE
 * widgets to match. Font families and styles are matched against the installed ones on first use
 * and kept in function-local statics; uiFont and monoFont then just resize ready-made faces. The
 * look-and-feel constructor copies the palette into JUCE's colour ids, but the drawing overrides
 * read the palette directly. A later setColour on the button, menu background or tooltip ids
 * therefore does not change what those overrides paint.
 */
#include "ui/LookAndFeel.h"

#include "ui/FontFallback.h"

#include <array>
#include <cmath>

namespace veltrane::ui
{

namespace colours
{
// The five stops lie 0.25 apart. For t = 0.6, s is 2.4, so i is 2 and the result lies 40 % of the
// way from stops[2] to stops[3].
juce::Colour gradientAt (float t)
{
    static const juce::Colour stops[5] = { juce::Colour (0xFFD43CF0), accentA, juce::Colour (0xFF7458F2), accentB,
                                           juce::Colour (0xFF3CB2F2) };
    float s = 4.0f * t;
    if (t > 1.0f)
        s = 4.0f;
    // NaN fails every comparison, so the negated test catches it; t < 0 would let it through to
    // the int cast, which is undefined for NaN.
    if (! (t >= 0.0f)) // below 0, and NaN
        s = 0.0f;
    // At t = 1, s is 4; holding i at 3 keeps i + 1 inside the array, and the fraction of 1 gives
    // the last stop.
    const int i = juce::jmin ((int) s, 3);
    return stops[i].interpolatedWith (stops[i + 1], s - (float) i);
}

juce::Colour heat (float t)
{
    static const float positions[4] = { 0.0f, 0.38f, 0.66f, 1.0f };
    static const juce::Colour stops[4] = { juce::Colour (0xFFB9CCFF), juce::Colour (0xFFFFCE6E),
                                           juce::Colour (0xFFFF8C30), juce::Colour (0xFFFF3A48) };
    // Infinity is also turned into 0 here, before the clamp, so it shows the coolest colour and
    // not the hottest.
    if (! std::isfinite (t))
        t = 0.0f;
    t = juce::jlimit (0.0f, 1.0f, t);
    // The stops are unevenly spaced, so the fraction is taken within the segment: t = 0.52 gives i
    // = 1 and 0.14 / 0.28, halfway from yellow to orange. A t exactly on a stop gets that stop's
    // colour.
    const int i = t <= positions[1] ? 0 : (t <= positions[2] ? 1 : 2);
    return stops[i].interpolatedWith (stops[i + 1], (t - positions[i]) / (positions[i + 1] - positions[i]));
}
} // namespace colours

namespace
{
// JUCE 7 draws an absent family in a fallback whose ascent is the full height
// (text sits low) and an unknown style as Regular, so the faces are chosen once
// from what is installed: the named family when present, else Inter and DejaVu.
struct FontChoice
{
    juce::String family;
    juce::String styles[4]; // by Weight

    FontChoice (const juce::StringArray& families, const juce::StringArray wanted[4])
    {
        const auto installed = juce::Font::findAllTypefaceNames();
        // The last family is the default that stays when the loop finds none installed; otherwise
        // the earliest installed name wins.
        family = families[families.size() - 1];
        for (const auto& f : families)
            if (installed.contains (f))
            {
                family = f;
                break;
            }
        const auto available = juce::Font::findAllTypefaceStyles (family);
        for (int w = 0; w < 4; ++w)
        {
            // The first wanted name stays if the family offers none of them. An empty list gives
            // an empty style name, as StringArray returns an empty string for an index out of
            // range.
            styles[w] = wanted[w][0];
            for (const auto& s : wanted[w])
                if (available.contains (s))
                {
                    styles[w] = s;
                    break;
                }
        }
    }
};

const FontChoice& proportional()
{
    // The rows must follow the order of Weight, which indexes them. Earlier names win: a family
    // with just Regular and Bold gives Regular for medium and Bold for demiBold.
    static const juce::StringArray wanted[4] = { { "Regular", "Book" },
                                                 { "Medium", "Regular", "Book" },
                                                 { "Demi Bold", "Semi Bold", "SemiBold", "Bold" },
                                                 { "Bold" } };
    static const FontChoice choice ({ "Avenir Next", "Inter", juce::Font::getDefaultSansSerifFontName() }, wanted);
    return choice;
}

// Mono uses two weights: index 0 regular, index 3 bold.
const FontChoice& mono()
{
    // The empty rows keep bold at index 3, where monoFont looks for it.
    static const juce::StringArray wanted[4] = { { "Regular", "Book" }, {}, {}, { "Bold" } };
    static const FontChoice choice ({ "Menlo", "DejaVu Sans Mono", juce::Font::getDefaultMonospacedFontName() },
                                    wanted);
    return choice;
}
} // namespace

const juce::String& uiFontFamily()
{
    return proportional().family;
}

const juce::String& monoFontFamily()
{
    return mono().family;
}

namespace
{
// Each face with its fallback for missing characters, made once: labels ask for
// their font on every paint.
std::array<juce::Font, 4> facesOf (const FontChoice& choice)
{
    std::array<juce::Font, 4> faces;
    // The height of 10 does not reach callers, since uiFont and monoFont set their own on a copy.
    for (int w = 0; w < 4; ++w)
        faces[(size_t) w] = withFallback (juce::Font (choice.family, choice.styles[w], 10.0f));
    return faces;
}
} // namespace

juce::Font uiFont (float height, Weight weight, float kerning)
{
    static const auto faces = facesOf (proportional());
    const auto font = faces[(size_t) weight].withHeight (height);
    // JUCE takes the factor as a share of the font height: 0.1 at height 20 adds 2 units per
    // character.
    return kerning != 0.0f ? font.withExtraKerningFactor (kerning) : font;
}

juce::Font monoFont (float height, bool bold)
{
    static const auto faces = facesOf (mono());
    return faces[bold ? 3u : 0u].withHeight (height);
}

void fillFrame (juce::Graphics& g, juce::Rectangle<float> area, float top)
{
    // 900 is the main view's design height.
    juce::ColourGradient gradient (colours::frameTop, 0.0f, -top, colours::frameBottom, 0.0f, 900.0f - top, false);
    // 0.4 of 900 puts the middle colour at 360 in the main view. For a panel with top 300 the
    // gradient runs from y = -300 to 600, and this colour falls at its own y = 60.
    gradient.addColour (0.4, colours::frameMid);
    g.setGradientFill (gradient);
    g.fillRect (area);
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                float height, juce::Justification justification, float kerning)
{
    g.setColour (colour);
    g.setFont (uiFont (height, Weight::demiBold, kerning));
    g.drawText (text, area, justification, false);
}

VeltraneLookAndFeel::VeltraneLookAndFeel()
{
    using namespace colours;
    // At 0.5 the ramp is exactly on its middle stop, so this is that violet unmixed.
    const auto highlight = gradientAt (0.5f);
    setColour (juce::ResizableWindow::backgroundColourId, stage);
    setColour (juce::PopupMenu::backgroundColourId, menu);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::headerTextColourId, textDim);
    // The cast picks the 0..255 overload of withAlpha; a plain int would be ambiguous with the
    // float one. 0x59 is 89 of 255, about 35 %.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight.withAlpha ((juce::uint8) 0x59));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, menu);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextEditor::backgroundColourId, deep);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, menuEdge);
    setColour (juce::TextEditor::focusedOutlineColourId, highlight);
    setColour (juce::TextEditor::highlightColourId, highlight.withAlpha ((juce::uint8) 0x66));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    setColour (juce::AlertWindow::backgroundColourId, menu);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, menuEdge);
    setColour (juce::TooltipWindow::backgroundColourId, menu);
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, menuEdge);
}

juce::Font VeltraneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A 24-unit button gets 12-unit text; from 28 units up the size stays at 14.
    return uiFont (juce::jmin ((float) buttonHeight * 0.5f, 14.0f), Weight::demiBold);
}

juce::Font VeltraneLookAndFeel::getAlertWindowTitleFont()
{
    return uiFont (17.0f, Weight::demiBold);
}

juce::Font VeltraneLookAndFeel::getAlertWindowMessageFont()
{
    return uiFont (14.0f, Weight::medium);
}

juce::Font VeltraneLookAndFeel::getAlertWindowFont()
{
    return uiFont (14.0f, Weight::medium);
}

juce::Font VeltraneLookAndFeel::getPopupMenuFont()
{
    return uiFont (15.0f, Weight::medium);
}

void VeltraneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool highlighted, bool down)
{
    // Half a unit of inset keeps the 1-unit outline, which is centred on the edge, inside the
    // button's bounds.
    auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
    // Pressed wins over hovered. The colour JUCE passes in is ignored, so buttons cannot be tinted
    // one by one through their colour id.
    const auto fill = down ? colours::menu.brighter (0.3f) : (highlighted ? colours::menu.brighter (0.15f) : colours::menu);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (highlighted ? colours::menuEdge.brighter (0.3f) : colours::menuEdge);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
}

void VeltraneLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // isEnabled() is false when any parent is disabled too.
    g.setColour (button.isEnabled() ? colours::text : colours::text.withMultipliedAlpha (0.4f));
    // Unlike drawLabel, this allows an ellipsis when the text is too wide.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void VeltraneLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // JUCE makes the menu window opaque when its background colour is, as here, so the whole area
    // has to be filled.
    g.fillAll (colours::menu);
    g.setColour (colours::menuEdge);
    g.drawRect (0, 0, width, height, 1);
}

juce::Rectangle<int> VeltraneLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> parentArea)
{
    juce::GlyphArrangement glyphs;
    // The font must stay the same as in drawTooltip, or the measured width no longer fits the
    // drawn text.
    glyphs.addLineOfText (uiFont (13.0f, Weight::medium), text, 0.0f, 0.0f);
    const int w = juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());
    // The box goes to the side with more room. With w = 100 and the pointer at 900 in the right
    // half, it spans 770 to 888, ending 12 units short of the pointer; in the left half it starts
    // 24 units past it.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 30) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - 30 : screenPos.y + 6;
    // The 18 extra units cover the 8-unit margins of drawTooltip plus 2 for rounding. A box larger
    // than the parent area is cut to its size, not just moved.
    return juce::Rectangle<int> (x, y, w + 18, 24).constrainedWithin (parentArea);
}

void VeltraneLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (colours::menu);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (colours::menuEdge);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (colours::text);
    g.setFont (uiFont (13.0f, Weight::medium));
    // The ellipsis comes into play when getTooltipBounds had to narrow the box.
    g.drawText (text, bounds.reduced (8.0f, 0.0f), juce::Justification::centred, true);
}

} // namespace veltrane::ui
