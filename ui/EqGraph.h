#pragma once

#include "ui/DirtyArea.h"
#include "ui/Embers.h"
#include "ui/LayerCache.h"
#include "ui/HeatProfile.h"
#include "ui/Analyser.h"
#include "ui/AnalyserFill.h"
#include "ui/Sparkles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace veltrane
{
class EditorFace;
}

namespace veltrane::ui
{

// The large EQ graph: the five bands' curves and their sum on a log-frequency,
// dB plot, one draggable node per band, Q handles on the selected band, the
// live output spectrum, the heat display and its particles. Painted in plot
// units: 1168 wide, curve area y 40..322, 382 high.
class EqGraph : public juce::Component
{
public:
    static constexpr int numBands = dsp::numBands;
    static constexpr int numPoints = 586;
    static constexpr float plotWidth = 1168.0f;
    static constexpr float plotHeight = 382.0f;
    static constexpr float octaveWidth = 117.20101f; // plotWidth / log2 (1000)

    // Parts of a node a gesture can hold or the mouse can hover.
    enum Part
    {
        nodePart = 1,
        leftHandle = 2,
        rightHandle = 3
    };

    explicit EqGraph (EditorFace& face);
    ~EqGraph() override;

    // Axes. x runs from 20 Hz at 0 to 20 kHz at plotWidth; y follows the view range.
    static float xForFrequency (float hz) noexcept;
    static float frequencyForX (float x) noexcept;
    float dbScale() const noexcept;
    float yForDb (float db) const noexcept;

    void rebuildCurves();
    void rebuildPaths();
    void updateViewTarget();
    int nodeAt (juce::Point<float> position, float radius) const;
    juce::Point<float> nodePosition (int band) const;
    juce::Point<float> handlePosition (int band, bool right) const;
    void applyAbsoluteDrag();
    float heatTarget (int band) const;

    // The graph's share of the main view's animation tick (dt in seconds,
    // clamped to 1..100 ms): parameter watch, curves, view range, heat,
    // spectrum, heat profile, wave levels, sparkles and embers; repaints when
    // something it shows changed.
    void advance (float dt);

    void setSelectedBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }
    std::function<void (int)> onSelect;

    // Display state the main view reads for its readouts.
    float getHeat (int band) const noexcept { return heat[(size_t) band]; }
    float getWaveLevel (int band) const noexcept { return waveLevel[(size_t) band]; }
    float getWaveAmplitude (int band) const noexcept { return waveAmplitude[(size_t) band]; }

    // View range in dB: current top and bottom, and their targets.
    struct ViewRange
    {
        float top = 9.0f, bottom = -6.0f, targetTop = 9.0f, targetBottom = -6.0f;
    };
    const ViewRange& getViewRange() const noexcept { return view; }

    const std::array<float, numPoints>& getBandCurve (int band) const noexcept { return bandCurves[(size_t) band]; }
    const std::array<float, numPoints>& getSumCurve() const noexcept { return sumCurve; }
    const HeatProfile& getHeatProfile() const noexcept { return profile; }
    const Analyser& getAnalyser() const noexcept { return analyser; }
    const EmberField& getEmbers() const noexcept { return embers; }
    const SparkleField& getSparkles() const noexcept { return sparkles; }
    int getHoverBand() const noexcept { return hoverBand; }
    int getHoverPart() const noexcept { return hoverPart; }
    int getDragBand() const noexcept { return dragBand; }
    bool isFineDrag() const noexcept { return fineDrag; }

    // The band the pointer is on or that is dragged (-1 none), and the area of
    // the node or Q handle it holds (empty when none). `onLiftMoved` is called
    // whenever that area changes, so that what floats over the graph can fade.
    int liftedBand() const noexcept { return dragBand >= 0 ? dragBand : hoverBand; }
    juce::Rectangle<float> liftedArea() const;
    std::function<void (juce::Rectangle<float>)> onLiftMoved;

    // With the nodes painted above, `paint` leaves out the nodes and the readout
    // bubble and `paintNodesAndBubble` draws them, from a layer over whatever
    // floats above the graph (GraphNodeLayer), the lifted band on top.
    void setNodesPaintedAbove (bool above);
    void paintNodesAndBubble (juce::Graphics& g);

    // Painting, in layers (the bench paints them one at a time, the cache test
    // with and without the cached images).
    enum Layer : std::uint32_t
    {
        panelLayer = 1u << 0,
        flashLayer = 1u << 1,
        spectrumFillLayer = 1u << 2,
        gridLayer = 1u << 3,     // grid, dB and frequency labels, title
        bandAreaLayer = 1u << 4, // band areas and outlines
        spectrumLineLayer = 1u << 5,
        emberLayer = 1u << 6,
        sparkleLayer = 1u << 7,
        waveLayer = 1u << 8,
        sumLayer = 1u << 9,
        nodeLayer = 1u << 10,
        heatStripLayer = 1u << 11, // strip, markers, "HEAT" and "HOTTEST"
        bubbleLayer = 1u << 12,
        outlineLayer = 1u << 13,
        allLayers = (1u << 14) - 1
    };
    void setPaintedLayers (std::uint32_t mask) noexcept { paintedLayers = mask; }
    void setCachesEnabled (bool enabled);

    juce::ColourGradient heatGradient (float y, float alpha, float gain) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    enum ParamSlot
    {
        onSlot,
        freqSlot,
        gainSlot,
        qSlot,
        typeSlot,
        channelSlot,
        slotsPerBand
    };
    static constexpr int numWatched = numBands * slotsPerBand + 1;

    juce::RangedAudioParameter& param (int band, ParamSlot slot) const { return *bandParams[(size_t) band][(size_t) slot]; }
    float value (int band, ParamSlot slot) const;
    bool isOn (int band) const { return value (band, onSlot) > 0.5f; }
    float nodeGain (int band) const;
    float nodeY (int band) const;
    double currentSampleRate() const;
    void writeValue (juce::RangedAudioParameter& p, float plainValue);
    void writeInGesture (juce::RangedAudioParameter& p, float plainValue);
    void endDrag();
    void press (const juce::MouseEvent& e);
    void dragTo (const juce::MouseEvent& e);
    void updateHover (juce::Point<float> position);
    int handleNear (juce::Point<float> position) const;
    bool watchParameters();
    bool moveViewRange (float dt);
    bool advanceHeat (float dt);
    void updateHeatProfile();
    bool advanceWaves (float dt);
    bool advanceSparkles (float dt);

    // A tick that moves only the animated content (spectrum, wave, sparkles,
    // embers) repaints where each was and where it is now, not the whole graph:
    // the spectrum line in vertical strips, each as high as the line in it.
    static constexpr int numLineStrips = 32;
    using SpectrumExtents = std::array<juce::Rectangle<float>, numLineStrips + 2>; // and the fill's two ends
    void spectrumArea (SpectrumExtents& strips) const;
    juce::Rectangle<float> waveArea() const;
    juce::Rectangle<float> sparkleArea() const;
    juce::Rectangle<float> emberArea() const;
    static void addMoved (DirtyArea& dirty, juce::Rectangle<float>& before, juce::Rectangle<float> now);
    SpectrumExtents spectrumExtent {}, spectrumScratch {};
    juce::Rectangle<float> waveExtent, sparkleExtent, emberExtent;

    struct WaveGeometry
    {
        juce::Point<float> node;
        float span = 0.0f, centreX = 0.0f, centreY = 0.0f, height = 0.0f;
    };
    bool waveGeometry (WaveGeometry& wave) const;

    // Painting, one function per layer (EqGraphPaint.cpp).
    void paintPanel (juce::Graphics& g);
    void paintFlash (juce::Graphics& g);
    void paintAnalyserFill (juce::Graphics& g);
    void paintGrid (juce::Graphics& g);
    void paintBandAreas (juce::Graphics& g);
    void paintSpectrumLine (juce::Graphics& g);
    void paintEmbers (juce::Graphics& g);
    void paintSparkles (juce::Graphics& g);
    void paintWave (juce::Graphics& g);
    void paintSum (juce::Graphics& g);
    void paintNodes (juce::Graphics& g, int band);
    void paintAllNodes (juce::Graphics& g, int topBand);
    void updateClipPath();
    void noteLift();
    void paintHeatStrip (juce::Graphics& g);
    void paintBubble (juce::Graphics& g);
    void fillHeatGradient (juce::ColourGradient& gradient, float y, float alpha, float gain) const;
    bool reachesCorner (juce::Rectangle<float> extent) const;
    bool sparklesReachCorner() const;
    juce::Colour flashColour() const;

    EditorFace& face;
    std::array<std::array<juce::RangedAudioParameter*, slotsPerBand>, numBands> bandParams {};
    juce::RangedAudioParameter* driveModeParam = nullptr;
    std::atomic<float>* airMidValue = nullptr;
    std::atomic<float>* airHighValue = nullptr;
    std::array<juce::RangedAudioParameter*, numWatched> watched {};
    std::array<float, numWatched> paramCache {};

    double curveSampleRate = 48000.0;
    std::array<std::array<float, numPoints>, numBands> bandCurves {};
    std::array<float, numPoints> sumCurve {};
    std::array<juce::Path, numBands> bandFills, bandOutlines;
    juce::Path sumPath;
    std::uint64_t pathsVersion = 0; // bumped whenever the curve paths change
    ViewRange view;

    int selectedBand = 0;
    int hoverBand = -1, hoverPart = 0;
    int dragBand = -1, dragPart = 0;
    bool fineDrag = false;
    juce::Point<float> lastMouse, grabOffset;
    float dragFrequency = 0.0f, dragGain = 0.0f;

    std::array<float, numBands> heat {};
    Analyser analyser;
    HeatProfile profile;
    std::array<float, numBands> waveLevel {}, waveAmplitude {};
    float wavePhase = 0.0f;
    SparkleField sparkles;
    std::array<float, 2> sparkleCredit {};
    int liveSparkles = 0;
    EmberField embers;

    // Painting state: the layers that change only with size, scale or view
    // range are kept as images; the rest reuses these paths and gradients.
    std::uint32_t paintedLayers = allLayers;
    bool nodesPaintedAbove = false;
    juce::Rectangle<float> lastLiftArea;
    LayerCache backCache, sumCache;
    AnalyserFill spectrumFill;
    bool picturesEnabled = true;
    std::array<juce::Path, numBands> outlineStrokes;
    std::uint64_t outlineStrokesKey = 0;
    bool outlineStrokesValid = false;
    juce::Path scratchPath, clipPath;
    juce::Rectangle<float> clipBounds;
    juce::ColourGradient heatFillGradient, heatLineGradient, heatStripGradient, sinkGradient, sumGradient,
        twoStopGradient;
    juce::Path gridDashes;
    float gridDashesTop = 0.0f, gridDashesBottom = 0.0f;
    juce::String hottestText;
    struct Fonts
    {
        juce::Font axis, title, node, strip, bubbleValue, hint;
    };
    Fonts fonts;
    float hottestTextFrequency = 0.0f, hottestTextWidth = 0.0f;
    std::array<juce::Point<float>, 121> wavePoints {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqGraph)
};

} // namespace veltrane::ui
