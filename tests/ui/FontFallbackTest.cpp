// Text in scripts the UI faces lack (Hebrew here: DejaVu Sans has it, Inter
// does not; scripts/install-deps installs both) is drawn with letters from an
// installed face that has them, in the header's preset name, in menus and in
// tooltips, while Latin text keeps the UI face exactly.

#include "tests/ui/UiHarness.h"
#include "plugin/PresetManager.h"
#include "ui/FontFallback.h"
#include "ui/Header.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::test;

namespace
{
// "Shalom olam", and a text of the same length whose letters are all one
// letter: drawn as boxes, both would give the same picture.
const juce::String hebrew = juce::String::fromUTF8 ("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d");
const juce::String sameLetters = juce::String::fromUTF8 ("\xd7\x90\xd7\x90\xd7\x90\xd7\x90 \xd7\x90\xd7\x90\xd7\x90\xd7\x90");

juce::Rectangle<float> outlineOf (const juce::Font& font, juce::juce_wchar c)
{
    juce::Path path;
    font.getTypefacePtr()->getOutlineForGlyph ((int) c, path);
    return path.getBounds();
}
} // namespace

TEST (FontFallback, LettersTheFaceLacksComeFromAnotherFaceAndLatinStaysExactlyAsItWas)
{
    for (const auto& font : { ui::uiFont (13.5f, ui::Weight::bold), ui::uiFont (15.0f, ui::Weight::medium),
                              ui::uiFont (10.5f, ui::Weight::demiBold, 0.16f) })
    {
        SCOPED_TRACE (font.getTypefaceName() + " " + font.getTypefaceStyle());
        const juce::Font plain (font.getTypefaceName(), font.getTypefaceStyle(), font.getHeight());
        // Name, style, height and kerning are the font's own.
        EXPECT_EQ (font.getTypefaceName(), plain.getTypefaceName());
        EXPECT_EQ (font.getTypefaceStyle(), plain.getTypefaceStyle());
        EXPECT_FLOAT_EQ (font.getAscent(), plain.getAscent());
        EXPECT_FLOAT_EQ (font.getStringWidthFloat ("Vocal Air 12"),
                         plain.withExtraKerningFactor (font.getExtraKerningFactor()).getStringWidthFloat ("Vocal Air 12"));
        EXPECT_EQ (outlineOf (font, 'A'), outlineOf (plain, 'A'));

        // The UI face draws alef and bet as one box; the fallback as two letters.
        ASSERT_EQ (outlineOf (plain, 0x5D0), outlineOf (plain, 0x5D1)) << "the UI face has Hebrew";
        EXPECT_NE (outlineOf (font, 0x5D0), outlineOf (font, 0x5D1));
        EXPECT_NE (outlineOf (font, 0x5D0), outlineOf (plain, 0x5D0));

        // Mixed text: the Latin run keeps its width, the Hebrew follows it.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions ("Bass " + hebrew, glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 5 + hebrew.length());
        EXPECT_NEAR (offsets[5], plain.withExtraKerningFactor (font.getExtraKerningFactor()).getStringWidthFloat ("Bass "), 0.01f);
        EXPECT_GT (offsets.getLast(), offsets[5]);
    }
}

struct FontFallbackInTheEditor : ProcessorFixture
{
    ui::VeltraneLookAndFeel lookAndFeel;

    // Header pill, preset menu row and tooltip showing `text`, at `scale`.
    std::array<juce::Image, 3> pictures (const juce::String& text, float scale)
    {
        EXPECT_TRUE (processor->presetManager->savePreset (text));
        ui::Header header (*processor);
        header.setLookAndFeel (&lookAndFeel);
        header.setSize (1168, 40);
        header.refresh();
        EXPECT_EQ (header.getPresetBrowser().getShownName(), text);
        const auto pill = header.layout().presetArea;
        auto headerImage = snapshot (header, scale).getClippedImage ((pill * scale).toNearestInt());
        header.setLookAndFeel (nullptr);

        juce::Image menuRow (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (24 * scale), true);
        {
            juce::Graphics g (menuRow);
            g.addTransform (juce::AffineTransform::scale (scale));
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 300, 24 }, false, true, false, false, false, text, {}, nullptr,
                                           nullptr);
        }
        juce::Image tip (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (24 * scale), true);
        {
            juce::Graphics g (tip);
            g.addTransform (juce::AffineTransform::scale (scale));
            lookAndFeel.drawTooltip (g, text, 300, 24);
        }
        return { headerImage, menuRow, tip };
    }
};

TEST_F (FontFallbackInTheEditor, AHebrewPresetNameShowsItsLettersInTheHeaderMenusAndTooltips)
{
    const char* places[] = { "header", "menu", "tooltip" };
    for (float scale : { 1.0f, 2.0f })
    {
        const auto named = pictures (hebrew, scale);
        const auto boxesWouldLookLikeThis = pictures (sameLetters, scale);
        for (size_t i = 0; i < named.size(); ++i)
        {
            EXPECT_GT (differingPixels (named[i], boxesWouldLookLikeThis[i]), 40) << places[i] << " at " << scale;
            saveShot (named[i], juce::String ("hebrew-name-") + places[i] + "@" + juce::String (juce::roundToInt (scale * 100)));
        }
    }
}
