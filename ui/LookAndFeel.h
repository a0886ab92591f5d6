#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// The editor's palette: every widget paints with these names.
namespace colours
{
inline const juce::Colour frameTop { 0xFF0A0B20 };
inline const juce::Colour frameMid { 0xFF06071A };
inline const juce::Colour frameBottom { 0xFF0B0A22 };
inline const juce::Colour stage { 0xFF0C0E25 };
inline const juce::Colour pill { 0xFF11132D };
inline const juce::Colour well { 0xFF0A0B1F };
inline const juce::Colour deep { 0xFF07081A };
inline const juce::Colour towerTop { 0xFF10122E };
inline const juce::Colour towerBottom { 0xFF0B0C22 };
inline const juce::Colour edgeBase { 0xFF8C96FF };
inline const juce::Colour text { 0xFFE7E9FF };
inline const juce::Colour textSoft { 0xFFCFD3FF };
inline const juce::Colour textDim { 0xFF9EA4D6 };
inline const juce::Colour label { 0xFF7D82B0 };
inline const juce::Colour axis { 0xFF6F74A6 };
inline const juce::Colour barBack { 0xFF15173A };
inline const juce::Colour miniTrack { 0xFF1A1C3C };
inline const juce::Colour thumb { 0xFFE9EBFF };
inline const juce::Colour thumbLine { 0xFF5A5F8F };
inline const juce::Colour amber { 0xFFFFC78A };
inline const juce::Colour even { 0xFFFFB15A };
inline const juce::Colour odd { 0xFF7FB6FF };
inline const juce::Colour oddText { 0xFF9FC8FF };
inline const juce::Colour fine { 0xFF8FD8FF };
inline const juce::Colour accentA { 0xFF9D4CF4 };
inline const juce::Colour accentB { 0xFF4C7BF0 };
inline const juce::Colour hotA { 0xFFFFA043 };
inline const juce::Colour hotB { 0xFFFF5A48 };
inline const juce::Colour menu { 0xFF11132D };
inline const juce::Colour menuEdge { 0xFF2B3060 };

// Violet-to-blue accent ramp over 0..1; band b is drawn in gradientAt (b * 0.25).
juce::Colour gradientAt (float t);

// Cool lavender through yellow and orange to red; NaN counts as 0.
juce::Colour heat (float t);
} // namespace colours

enum class Weight
{
    regular,
    medium,
    demiBold,
    bold
};

// Proportional text. Kerning is applied only when non-zero.
juce::Font uiFont (float height, Weight weight, float kerning = 0.0f);

// Numbers that must not jump.
juce::Font monoFont (float height, bool bold);

// The family names actually used on this machine (decided once, on first use).
const juce::String& uiFontFamily();
const juce::String& monoFontFamily();

// The frame gradient spanning the 900-unit editor height; `top` is the caller's
// own y in the main view, so panels at different heights continue one gradient.
void fillFrame (juce::Graphics& g, juce::Rectangle<float> area, float top);

// A demi-bold caption, never shortened with an ellipsis.
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                float height, juce::Justification justification, float kerning = 0.0f);

// Styles the JUCE-supplied pieces of the window: buttons, menus, alerts, tooltips, text editors.
class VeltraneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VeltraneLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getPopupMenuFont() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};

} // namespace veltrane::ui
