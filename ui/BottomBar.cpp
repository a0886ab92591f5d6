/*
 * Builds a single row of parameter controls, lays them out and paints the frames behind some of
 * them. The constructor looks up each parameter by index, creates the sliders and strips, and then
 * fills three boxes that point at the strips and carry the measured width of their tags. resized()
 * gives the boxes their rectangles and places each strip to the right of its tag; paint() reads
 * those rectangles, so it depends on resized() having run.
 */
#include "ui/BottomBar.h"

#include "plugin/EditorFace.h"
#include "ui/LookAndFeel.h"

namespace veltrane::ui
{

juce::String decibelText (float v)
{
    return formatSigned (v, 1);
}

// Expects a value already in percent, not a 0 to 1 fraction: 49.6 gives "50%".
juce::String percentText (float v)
{
    return juce::String (juce::roundToInt (v)) + "%";
}

namespace
{
juce::RangedAudioParameter& parameter (juce::AudioProcessorValueTreeState& parameters, int index)
{
    auto* p = parameters.getParameter (params::idOf (index));
    jassert (p != nullptr); // the parameter set always has the global parameters
    return *p;
}

// The size 10.5 and spacing 0.16 are repeated in paint()'s drawLabel call; change them together,
// or the room kept for a tag no longer matches its text.
float tagWidth (const juce::String& tag)
{
    return uiFont (10.5f, Weight::demiBold, 0.16f).getStringWidthFloat (tag);
}
} // namespace

// Member order matters: the attachment uses linkButton and the boxes store the strips' addresses,
// so both are declared after them. The strips get an empty colour because only the segmented style
// paints with it.
BottomBar::BottomBar (juce::AudioProcessorValueTreeState& parameters)
    : inSlider (parameter (parameters, params::inputGain), "In", 64.0f, decibelText),
      outSlider (parameter (parameters, params::outputGain), "Out", 64.0f, decibelText),
      mixSlider (parameter (parameters, params::mix), "Mix", 56.0f, percentText),
      driveStrip (parameter (parameters, params::driveMode), params::choiceLabels (params::driveMode),
                  ChoiceStrip::Style::hot, {}),
      deEmphasisStrip (parameter (parameters, params::deEmphasis), params::choiceLabels (params::deEmphasis),
                       ChoiceStrip::Style::accent, {}),
      qualityStrip (parameter (parameters, params::quality), params::choiceLabels (params::quality),
                    ChoiceStrip::Style::accent, {}),
      linkAttachment (parameters, params::idOf (params::link), linkButton),
      boxes { { { {}, "DRIVE", &driveStrip, tagWidth ("DRIVE") },
                { {}, "DE-EMPH", &deEmphasisStrip, tagWidth ("DE-EMPH") },
                { {}, "QUALITY", &qualityStrip, tagWidth ("QUALITY") } } }
{
    inSlider.setTooltip ("Input gain: drives the saturation harder. Drag, scroll, double-click: reset");
    linkButton.setTooltip ("Link: Output follows the inverse of Input so loudness stays put");
    linkButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    outSlider.setTooltip ("Output gain. Drag, scroll, double-click: reset");
    mixSlider.setTooltip ("Mix: the EQ curve plays as drawn at any setting; Mix sets how much harmonic heat is added");
    driveStrip.setTooltip ("Drive into every band's saturator");
    deEmphasisStrip.setTooltip ("On: keep only the added harmonics, not the EQ boost");
    qualityStrip.setTooltip ("Oversampling of the saturation stage");

    for (auto* c : std::initializer_list<juce::Component*> { &inSlider, &linkButton, &outSlider, &mixSlider, &driveStrip,
                                                             &deEmphasisStrip, &qualityStrip })
        addAndMakeVisible (c);
    for (auto& box : boxes)
        box.strip->filledBackground = true;
}

BottomBar::~BottomBar() = default;

void BottomBar::resized()
{
    const float w = (float) getWidth();
    const float y = ((float) getHeight() - 40.0f) / 2.0f;
    const int row = juce::roundToInt (y);
    inSlider.setBounds (0, row, 139, 40);
    linkButton.setBounds (147, row, 68, 40);
    outSlider.setBounds (223, row, 159, 40);
    mixSlider.setBounds (390, row, 141, 40);

    // The last box keeps to the right edge; a wider bar widens the gap before it.
    boxes[0].bounds = { 539.0f, y, 245.0f, 40.0f };
    boxes[1].bounds = { 792.0f, y, 169.0f, 40.0f };
    // At a width of 1159 this box starts at 969, 8 pixels after the second one ends at 961; below
    // 1151 the two overlap.
    boxes[2].bounds = { w - 190.0f, y, 190.0f, 40.0f };
    for (auto& box : boxes)
    {
        const auto& b = box.bounds;
        // Left of the strip come 10 pixels of inset, the tag and 10 more; 6 stay free on the
        // right. With a 50 pixel tag, the first box gives x 609 and width 169, ending at 778 of
        // 784.
        box.strip->setBounds (juce::Rectangle<float> (b.getX() + 20.0f + box.tagWidth, b.getY() + 5.0f,
                                                      b.getWidth() - 26.0f - box.tagWidth, 30.0f)
                                  .toNearestInt());
    }
}

void BottomBar::paint (juce::Graphics& g)
{
    for (const auto& box : boxes)
    {
        g.setColour (colours::stage);
        g.fillRoundedRectangle (box.bounds, 12.0f);
        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x1F));
        // Pulled in by half a pixel so that the one-pixel stroke falls wholly inside the box.
        g.drawRoundedRectangle (box.bounds.reduced (0.5f), 12.0f, 1.0f);
        drawLabel (g, box.tag, box.bounds.withTrimmedLeft (10.0f), colours::label, 10.5f,
                   juce::Justification::centredLeft, 0.16f);
    }
}

} // namespace veltrane::ui
