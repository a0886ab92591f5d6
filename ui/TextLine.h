#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltrane::ui
{

// One line of text laid out exactly as Graphics::drawText (no ellipsis) would,
// kept so that later paints only draw it.
inline void layoutLine (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text,
                        juce::Rectangle<float> area, juce::Justification justification)
{
    glyphs.clear();
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
}

} // namespace veltrane::ui
