#pragma once

// Tools shared by the editor's tests: paint a component into an image, drive a
// component on the desktop with real peer events, keep HOME in a temporary folder.

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace veltrane::test
{

// Paints `component` and its children into a software ARGB image at `scale`
// (image size = component size x scale, rounded), over `background`.
juce::Image snapshot (juce::Component& component, float scale,
                      juce::Colour background = juce::Colours::transparentBlack);

// Writes `image` as <dir>/<name>.png when VELTRANE_SHOTS names a folder (created
// if needed); otherwise does nothing, so ordinary test runs leave no files.
// Returns the file written, or an empty File.
juce::File saveShot (const juce::Image& image, const juce::String& name);

// snapshot + saveShot at each of the given scales: "<name>@<percent>".
void saveShots (juce::Component& component, const juce::String& name, std::initializer_list<float> scales,
                juce::Colour background = juce::Colours::transparentBlack);

// Bounding box of the pixels inside `area` whose colour differs from `background`
// by more than `tolerance` in any channel (empty when none do).
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                                int tolerance = 24);

// How many pixels of two images of one size differ in any channel (every pixel
// counts when the sizes differ).
int differingPixels (const juce::Image& a, const juce::Image& b);

// Points HOME at a new unique folder for its lifetime (mkdtemp), and
// XDG_CONFIG_HOME at its .config, restores the old values and removes the folder
// afterwards. JUCE reads HOME on every lookup.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    juce::File folder() const { return juce::File (path); }

private:
    std::string path;
    std::string previous, previousConfig;
    bool hadPrevious = false, hadPreviousConfig = false;
    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

// Creates the X atoms JUCE 7 expects a window manager to have made; without
// them the first window on a bare Xvfb aborts; and ignores X errors about other
// processes' windows, as JUCE's standalone apps do. Call before JUCE initialises.
void prepareWindowSystem();

// Puts a component on the desktop (at the screen's top-left, the X pointer moved
// out of the way) and sends it mouse, wheel and key events through its peer, the
// way the windowing system would. Positions are in `target`'s coordinates. The
// component may be deleted before the driver (a test of what outlives a view);
// the driver then leaves it alone.
class DesktopDriver
{
public:
    explicit DesktopDriver (juce::Component& topLevel);
    ~DesktopDriver();

    juce::ComponentPeer& peer() const;

    void move (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods = {});
    void down (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods = {});
    void drag (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods = {});
    void up (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods = {});

    // Down and up at one point; a later click counts as a new single click.
    void click (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods = {});
    // Two clicks in quick succession: JUCE sends mouseDoubleClick after the second mouseUp.
    void doubleClick (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods = {});
    // Press at `from`, move by `delta` in `steps` equal moves, release.
    void dragBy (juce::Component& target, juce::Point<float> from, juce::Point<float> delta, int steps = 10,
                 juce::ModifierKeys mods = {});

    // One wheel event; deltaY 0.47 is about one notch of a mouse wheel here. A mouse
    // button in `mods` stays held, as when the wheel turns during a drag.
    void wheel (juce::Component& target, juce::Point<float> p, float deltaY, bool reversed = false,
                juce::ModifierKeys mods = {});

    // Key presses go to the focused component, as from the keyboard.
    bool key (const juce::KeyPress& press);
    void type (const juce::String& text);

    // Gives `c` keyboard focus, waiting for the window system if it must.
    bool focus (juce::Component& c);

    // Runs the message loop for a while: posted calls, async updates.
    static void pump (int milliseconds = 20);

private:
    void send (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods);
    juce::Point<float> toPeer (juce::Component& target, juce::Point<float> p) const;

    juce::Component::SafePointer<juce::Component> top;
    juce::int64 clock;
};

// Receives what a host would: parameter values and gesture boundaries.
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p);
    ~HostRecorder() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }
    void clear();

    juce::AudioProcessor& processor;
    int changes = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
    int lastIndex = -1;
    float lastValue = 0.0f;
};

// A real processor whose preset manager and settings live in a temporary HOME.
class ProcessorFixture : public ::testing::Test
{
protected:
    ProcessorFixture();
    ~ProcessorFixture() override;

    juce::RangedAudioParameter& param (const juce::String& id);
    float value (const juce::String& id);               // real units
    void set (const juce::String& id, float realValue); // as the host would

    TemporaryHome home;
    std::unique_ptr<VeltraneProcessor> processor;
    std::unique_ptr<HostRecorder> host;
};

} // namespace veltrane::test
