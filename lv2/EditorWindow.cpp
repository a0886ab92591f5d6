/*
 * Keeps three things in step: the editor's size and the host window's, the parameters and the
 * host's ports, and the editor's life and the message loop. Host values arrive through portEvent
 * and are set on the parameters; editor changes are found by polling in idle and written back.
 * Both directions record the value in hostValues, which is what stops a value from bouncing
 * between them. The layingOut flag does the same for sizes, separating the window's own layout
 * from a resize made by the editor.
 */
#include "lv2/EditorWindow.h"

#include "lv2/PortValue.h"
#include "lv2/X11Window.h"
#include "plugin/PluginProcessor.h"
#include "ui/EditorScale.h"
#include "ui/LookAndFeel.h"

namespace veltrane::lv2
{

namespace
{
using ui::editorScale::designWidth, ui::editorScale::designHeight;
// The smallest window a host may give: the editor at a quarter of its design size.
constexpr int smallestWidth = designWidth / 4, smallestHeight = designHeight / 4;

// The largest 4:3 rectangle inside `area`, centred in it.
juce::Rectangle<int> fourByThreeIn (juce::Rectangle<int> area)
{
    // Multiplying before dividing keeps the ratio in integer arithmetic. At 4:3, an area of 1000 x
    // 600 gives min (1000, 800) = 800 and a height of 600; 800 x 900 gives 800 x 600 with 150 free
    // above and below.
    const int width = std::min (area.getWidth(), area.getHeight() * designWidth / designHeight);
    const int height = width * designHeight / designWidth;
    return area.withSizeKeepingCentre (width, height);
}

} // namespace

EditorWindow::EditorWindow (PluginInstance& owner, LV2UI_Write_Function writeFunction, LV2UI_Controller host,
                            void* parentWindow, const LV2UI_Resize* resizeFeature, const LV2UI_Touch* touchFeature)
    : instance (owner),
      context (owner.getContext()),
      write (writeFunction),
      controller (host),
      hostResize (resizeFeature),
      hostTouch (touchFeature)
{
    x11::createWindowAtoms();
    // Comes before the editor is created, because its components must be made on the message
    // thread, which this call makes the current one.
    context.enterHostLoop();
    for (int i = 0; i < params::numParams; ++i)
    {
        // Starting from the current values means the first idle sends only what has changed since.
        hostValues[(size_t) i] = instance.rawValue (i);
        instance.parameter (i).addListener (this);
    }

    setOpaque (true);
    editor.reset (instance.getProcessor().createEditorIfNeeded());
    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        // Listening starts after the first layout, so the initial size isn't taken for a resize by
        // the user.
        editor->addComponentListener (this);
    }
    else
    {
        setSize (designWidth, designHeight);
    }
    addToDesktop (0, parentWindow);
    setVisible (true);
    // The native handle exists only once the window is on the desktop.
    x11::allowShrinking (getWindowHandle(), smallestWidth, smallestHeight);
    if (hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, getWidth(), getHeight());
}

EditorWindow::~EditorWindow()
{
    // Teardown order matters: listeners go first so that no callback reaches a half-destroyed
    // window, then the editor and the native window while this thread is still the message thread.
    // Leaving the host loop comes last, since it may start another message thread.
    for (int i = 0; i < params::numParams; ++i)
        instance.parameter (i).removeListener (this);
    if (editor != nullptr)
        editor->removeComponentListener (this);
    editor.reset();
    removeFromDesktop();
    context.leaveHostLoop();
}

void EditorWindow::paint (juce::Graphics& g)
{
    g.fillAll (ui::colours::frameMid);
}

void EditorWindow::resized()
{
    if (editor == nullptr)
        return;
    // setBounds calls componentMovedOrResized, which must not answer the window's own layout with
    // a request to the host.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    editor->setBounds (fourByThreeIn (getLocalBounds()));
}

void EditorWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The editor resized itself (its size menu, its corner): the window follows
    // and asks the host for the new size.
    if (layingOut || ! wasResized || editor == nullptr)
        return;
    const auto size = editor->getLocalBounds();
    {
        // setSize runs resized(), whose own guard restores the flag to true, so it holds until
        // this block ends.
        const juce::ScopedValueSetter<bool> guard (layingOut, true);
        setSize (size.getWidth(), size.getHeight());
        editor->setTopLeftPosition (0, 0);
    }
    if (hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, size.getWidth(), size.getHeight());
}

void EditorWindow::hostResized (int width, int height)
{
    if (width > 0 && height > 0)
        setSize (width, height);
}

void EditorWindow::portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
    // Format 0 is LV2's plain float protocol. Ports below firstParam carry no parameter and are
    // ignored.
    if (format != 0 || size != sizeof (float) || buffer == nullptr || port < firstParam || port >= numPorts)
        return;
    const int index = (int) (port - firstParam);
    const float value = *static_cast<const float*> (buffer);
    if (! std::isfinite (value))
        return;
    // Recorded before the parameter changes, so the next idle finds both equal and sends nothing
    // back.
    hostValues[(size_t) index] = value;
    // The editor follows the host at once, even while nothing runs.
    auto& parameter = instance.parameter (index);
    const float normalised = normalisedFromPort (parameter, instance.isToggle (index), value);
    if (normalised != parameter.getValue())
        parameter.setValueNotifyingHost (normalised);
}

void EditorWindow::idle()
{
    // Dispatching first lets edits made by these messages go out in the same idle call.
    context.dispatchPending();
    sendChangedParameters();
}

void EditorWindow::parameterGestureChanged (int index, bool starting)
{
    if (hostTouch == nullptr || ! juce::isPositiveAndBelow (index, params::numParams))
        return;
    if (! starting)
        sendChangedParameters(); // the drag's last value belongs inside the gesture
    hostTouch->touch (hostTouch->handle, portOfParam (index), starting);
}

void EditorWindow::sendChangedParameters()
{
    for (int i = 0; i < params::numParams; ++i)
    {
        auto& parameter = instance.parameter (i);
        const float value = instance.rawValue (i);
        // Compared as the parameter sees them: a port's 2500 Hz is the
        // parameter's 2499.9995, and must not echo back to the host.
        const float known = normalisedFromPort (parameter, instance.isToggle (i), hostValues[(size_t) i]);
        // The tolerance is on the 0 to 1 scale: 0.5 against 0.5000005 is skipped, 0.5 against
        // 0.50001 is sent.
        if (std::abs (parameter.convertTo0to1 (value) - known) <= 1.0e-6f)
            continue;
        hostValues[(size_t) i] = value;
        write (controller, portOfParam (i), sizeof (float), 0, &value);
    }
}

} // namespace veltrane::lv2
