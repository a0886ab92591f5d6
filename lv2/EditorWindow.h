#pragma once

#include "lv2/PluginInstance.h"
#include "lv2/PortLayout.h"

#include <lv2/ui/ui.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::lv2
{

// The LV2 UI: the product's editor inside the host's parent window. The host's
// window may have any size: the editor takes the largest 4:3 area that fits,
// centred on the frame colour. Parameter changes made in the editor reach the
// host as port writes; the host's port changes reach the parameters.
// Lives on the host's UI thread, which is the message thread while it is open.
class EditorWindow : public juce::Component,
                     private juce::ComponentListener,
                     private juce::AudioProcessorParameter::Listener
{
public:
    EditorWindow (PluginInstance& instance, LV2UI_Write_Function write, LV2UI_Controller controller,
                  void* parentWindow, const LV2UI_Resize* hostResize, const LV2UI_Touch* hostTouch);
    ~EditorWindow() override;

    void* nativeWindow() const { return getWindowHandle(); }

    // LV2UI_Descriptor::port_event
    void portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    // ui:idleInterface: runs the message loop and sends the editor's changes to the host.
    void idle();
    // ui:resize from the host: its window's new size.
    void hostResized (int width, int height);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void sendChangedParameters();
    // The values are polled at idle; a gesture (a drag in the editor) becomes
    // the host's touch, so that its automation records the drag as one.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;

    PluginInstance& instance;
    JuceContext& context;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* hostResize;
    const LV2UI_Touch* hostTouch;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // What the host's ports hold as far as we know: sent or received last.
    std::array<float, params::numParams> hostValues {};
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};

} // namespace veltrane::lv2
