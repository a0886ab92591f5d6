#pragma once

#include "ui/BandReadout.h"
#include "ui/Controls.h"
#include "ui/GainFader.h"
#include "ui/KeyButton.h"
#include "ui/LayerCache.h"
#include "ui/TypePicker.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace veltrane::ui
{

// The band number as its on/off switch.
class BandBadge : public KeyButton
{
public:
    explicit BandBadge (int bandIndex);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const int bandIndex;
    const juce::Colour bandColour;
    const juce::Font numberFont;
    const juce::String number;
};

// Two periods of a sine through the band's saturation curve. Its drawing
// follows the curve alone: the engine's fixed drives for "Bit", "Rectify" and
// "Half Rectify" and its level factor are not shown, so for those types the
// picture differs from the sound.
class BandScope : public juce::Component
{
public:
    struct Values
    {
        int type = 0;
        float drive = 1.0f, gain = 0.0f, amplitude = 0.0f, level = 0.0f, heat = 0.0f, phase = 0.0f;
        juce::Colour colour;

        // Whether the scope would look different drawn with `other`.
        bool differsVisibly (const Values& other) const noexcept;
    };

    BandScope();

    // Stores the values; returns whether they need a repaint.
    bool setValues (const Values& newValues) noexcept;
    const Values& getValues() const noexcept { return values; }

    void paint (juce::Graphics& g) override;

private:
    Values values;
    juce::Path input, output, dashed;
};

// One band's column: badge, solo and listen, shape, scope, type picker, gain
// fader, frequency and Q fields and the channel strip. A mouse down anywhere
// in it selects the band.
class BandTower : public juce::Component
{
public:
    BandTower (juce::AudioProcessorValueTreeState& state, int bandIndex);
    ~BandTower() override;

    // Once per animation tick: the band's readout, its effective drive and the
    // seconds since the previous tick. Repaints only what visibly changed.
    void refresh (const BandReadout& readout, float drive, float dt);

    std::function<void (int bandIndex)> onSelect;

    // Drawn with the band-coloured outline; the main view sets it with the fader's flag.
    bool selected = false;
    void setSelected (bool shouldBeSelected);

    int getBandIndex() const noexcept { return bandIndex; }
    float getPhase() const noexcept { return phase; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    const int bandIndex;
    const juce::Colour bandColour;

    BandBadge badge;
    SquareToggle solo, listen;
    BandScope scope;
    TypePicker picker;
    GainFader fader;
    DragField frequency, q;
    ChoiceStrip channel;

private:
    // Forwards every mouse down inside the tower, children included, exactly once.
    struct SelectListener : juce::MouseListener
    {
        explicit SelectListener (BandTower& t) : tower (t) {}
        void mouseDown (const juce::MouseEvent&) override;
        BandTower& tower;
    };

    void applyDimming();

    std::atomic<float>* onValue;
    std::atomic<float>* typeValue;
    std::atomic<float>* gainValue;
    juce::AudioProcessorValueTreeState::ButtonAttachment onAttachment, soloAttachment, listenAttachment;
    SelectListener selectListener { *this };
    bool on = true;
    float phase = 0.0f;
    juce::Path shapeIcon, roundedBounds;
    LayerCache ground; // the tower gradient
    juce::String shapeName;
    const juce::Font shapeFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandTower)
};

} // namespace veltrane::ui
