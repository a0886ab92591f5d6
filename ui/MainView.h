#pragma once

#include "ui/AirTower.h"
#include "ui/BandReadout.h"
#include "ui/BandTower.h"
#include "ui/BottomBar.h"
#include "ui/EditorScale.h"
#include "ui/EqGraph.h"
#include "ui/GraphNodeLayer.h"
#include "ui/HarmonicOrbit.h"
#include "ui/Header.h"
#include "ui/KeyboardWalk.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace veltrane
{
class EditorFace;
}

namespace veltrane::ui
{

// The editor's root view, always laid out at 1200 x 900 design units (the
// editor scales it as a whole). Owns and wires every panel, paints the ground
// and the selected band's glow, and drives all animation from one 33 ms timer.
class MainView : public juce::Component, private juce::Timer
{
public:
    static constexpr int designWidth = editorScale::designWidth, designHeight = editorScale::designHeight;
    static constexpr int tickIntervalMs = 33;

    explicit MainView (EditorFace& face);
    ~MainView() override;

    // Set by the editor: a UI scale chosen from the header's or the main menu.
    std::function<void (float)> onScaleChosen;

    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override { return keyboard.traverser(); }

    // Makes a band (clamped to 0..4) the selected band everywhere.
    void setSelectedBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }

    void showMainMenu (juce::Rectangle<int> screenArea);
    void showSaveDialog();

    // One animation step of dt seconds (the timer passes the clamped wall-clock time).
    void tick (float dt);
    void updateReadouts();

    // Collapses or expands the orbit at its place, without storing the choice.
    void setOrbitCollapsed (bool collapsed);

    // The glow region of a tower: its bounds grown by 14 left, right and top and
    // by 20 at the bottom, clipped to the view.
    juce::Rectangle<int> glowArea (int band) const;

    // Children are public so that the editor, tests and the snapshot tool can
    // reach them; nobody but the main view wires them.
    Header header;
    EqGraph graph;
    HarmonicOrbit orbit;
    GraphNodeLayer graphNodes; // over the orbit: no node hides under it
    std::array<std::unique_ptr<BandTower>, 5> towers;
    AirTower airTower;
    BottomBar bottomBar;
    std::array<BandReadout, 5> readouts {};
    juce::Component::SafePointer<juce::AlertWindow> saveDialog;
    float uiScale = 1.0f;
    KeyboardWalk keyboard { *this }; // Tab order and focus rules over the panels

private:
    EditorFace& face;

    void timerCallback() override;
    void passScaleOn (float scale);
    bool watchParameters();
    void moveViewRange (float dt);
    bool updateHeat (float dt);
    void refreshTowers (float dt);
    void refreshAirTower (float dt);
    void fadeOrbitOver (juce::Rectangle<float> liftedArea);

    int selectedBand = 0;
    double lastTickMs = 0.0;

    juce::RangedAudioParameter* driveMode = nullptr;
    std::array<juce::RangedAudioParameter*, 5> bandGain {}, bandType {}, bandOn {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};

} // namespace veltrane::ui
