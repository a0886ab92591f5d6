// The editor as an LV2 UI, hosted as jalv or Ardour host it: loaded from the
// bundle's UI binary, embedded in a parent X window, driven by idle calls, fed
// by the running instance (instance-access). It fills the host's window with the
// largest 4:3 editor, tells the host of the changes the plug-in makes, follows
// the host's port changes, and opens and closes again and again.

#include "LilvHost.h"

#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "ui/LookAndFeel.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

using veltrane::test::LilvHost;
using veltrane::test::RunningPlugin;

namespace
{
// A parent window of the host's, on a display connection of the test's own.
struct HostWindow
{
    HostWindow (Display* d, int width, int height) : display (d)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~HostWindow()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }
    Display* display;
    Window window;
};

// One editor, opened through the bundle's LV2 UI descriptor.
class HostedEditor
{
public:
    HostedEditor (LilvHost& host, RunningPlugin& plugin, Window parent)
    {
        auto* uis = lilv_plugin_get_uis (host.plugin);
        const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        lilv_free (path);
        const std::string uri = lilv_node_as_uri (lilv_ui_get_uri (ui));
        lilv_uis_free (uis);
        if (library == nullptr)
            return;
        auto* entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr || uri != descriptor->URI)
            return;

        resizeFeatureData = { this, [] (LV2UI_Feature_Handle self, int width, int height) {
                                 static_cast<HostedEditor*> (self)->requested = { width, height };
                                 return 0;
                             } };
        const LV2_Feature parentFeature { LV2_UI__parent, (void*) (uintptr_t) parent };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resizeFeatureData };
        const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (plugin.instance) };
        const LV2_Feature* features[] = { host.urids.feature(), &parentFeature, &resizeFeature, &instanceFeature, nullptr };
        handle = descriptor->instantiate (descriptor, VELTRANE_LV2_URI, VELTRANE_LV2_BUNDLE, writePort, this, &widget, features);
        if (handle != nullptr)
        {
            idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
            resizeInterface = static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
        }
    }

    ~HostedEditor()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        if (library != nullptr)
            dlclose (library);
    }

    bool isOpen() const { return handle != nullptr && idleInterface != nullptr && resizeInterface != nullptr; }

    // A host's idle calls for a while, as its UI loop makes them.
    void idle (int calls = 20)
    {
        for (int i = 0; i < calls; ++i)
        {
            idleInterface->idle (handle);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    void hostResized (int width, int height) { resizeInterface->ui_resize (handle, width, height); }

    void portEvent (uint32_t port, float value) { descriptor->port_event (handle, port, sizeof value, 0, &value); }

    std::map<uint32_t, float> writes; // the latest value written to each port
    int numWrites = 0;
    std::pair<int, int> requested {};
    LV2UI_Widget widget = nullptr;

private:
    static void writePort (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto& self = *static_cast<HostedEditor*> (controller);
        EXPECT_EQ (format, 0u);
        EXPECT_EQ (size, sizeof (float));
        self.writes[port] = *static_cast<const float*> (buffer);
        ++self.numWrites;
    }

    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2UI_Resize* resizeInterface = nullptr;
    LV2UI_Resize resizeFeatureData {};
};

class Lv2Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_NE (host.plugin, nullptr);
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    uint32_t portOf (const char* symbol) { return lilv_port_get_index (host.plugin, host.port (symbol)); }

    // What the instance's saved state says, read as the app reads it.
    std::unique_ptr<VeltraneProcessor> readState (RunningPlugin& plugin)
    {
        auto reader = std::make_unique<VeltraneProcessor>();
        const auto block = plugin.savedBlock();
        reader->setStateInformation (block.data(), (int) block.size());
        return reader;
    }

    Display* display = nullptr;
    LilvHost host;
};

unsigned long pixelAt (Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xFFFFFFFF;
    const auto pixel = XGetPixel (image, 0, 0) & 0xFFFFFF;
    XDestroyImage (image);
    return pixel;
}
} // namespace

// The largest 4:3 editor that fits the host's window, centred on the frame colour.
TEST_F (Lv2Editor, FillsTheHostWindowWithTheLargestFourByThreeEditor)
{
    RunningPlugin plugin (host);
    HostWindow parent (display, 1200, 600);
    HostedEditor editor (host, plugin, parent.window);
    ASSERT_TRUE (editor.isOpen());
    editor.idle();
    EXPECT_GT (editor.requested.first, 0);
    EXPECT_EQ (editor.requested.first * 3, editor.requested.second * 4) << "the size asked for is 4:3";

    struct Row
    {
        int width, height;
        float scale; // the editor's: its width over 1200
    };
    // Within xvfb-run's default 1280 x 1024 screen, where the pixels can be read back.
    for (const auto& row : { Row { 1200, 600, 2.0f / 3.0f }, Row { 900, 900, 0.75f }, Row { 1250, 1000, 1250.0f / 1200.0f }, Row { 600, 300, 1.0f / 3.0f } })
    {
        SCOPED_TRACE (std::to_string (row.width) + " x " + std::to_string (row.height));
        XResizeWindow (display, parent.window, (unsigned) row.width, (unsigned) row.height);
        editor.hostResized (row.width, row.height);
        editor.idle();
        EXPECT_NEAR (readState (plugin)->getStoredScale(), row.scale, 0.002f);
    }

    // 1200 x 600: an 800 x 600 editor, 200 pixels of frame colour either side.
    XResizeWindow (display, parent.window, 1200, 600);
    editor.hostResized (1200, 600);
    const auto window = (Window) (uintptr_t) editor.widget;
    const unsigned long frame = veltrane::ui::colours::frameMid.getARGB() & 0xFFFFFF;
    const auto framed = [&] {
        for (int y : { 10, 300, 590 })
            if (pixelAt (display, window, 100, y) != frame || pixelAt (display, window, 1100, y) != frame
                || pixelAt (display, window, 600, y) == frame)
                return false;
        return true;
    };
    // The window repaints its new area as the host's idle calls come: give it up to 10 s.
    for (int i = 0; i < 1000 && ! framed(); ++i)
        editor.idle (2);
    for (int y : { 10, 300, 590 })
    {
        EXPECT_EQ (pixelAt (display, window, 100, y), frame) << y;
        EXPECT_EQ (pixelAt (display, window, 1100, y), frame) << y;
        EXPECT_NE (pixelAt (display, window, 600, y), frame) << y;
    }
}

// Changes the plug-in makes itself (here a restored state, as a preset chosen
// in the header makes them) reach the host as port writes; the host's port
// changes reach the parameters and are not written back.
TEST_F (Lv2Editor, PluginChangesBecomePortWritesAndHostChangesArriveWithoutEcho)
{
    RunningPlugin plugin (host);
    HostWindow parent (display, 1200, 900);
    HostedEditor editor (host, plugin, parent.window);
    ASSERT_TRUE (editor.isOpen());
    editor.idle();
    EXPECT_EQ (editor.numWrites, 0) << "opening writes nothing";

    VeltraneProcessor app;
    const auto& presets = app.getPresetManager().presets;
    const auto it = std::find_if (presets.begin(), presets.end(), [] (auto& p) { return p.name == "Master Harmonic Excite"; });
    ASSERT_NE (it, presets.end());
    app.getPresetManager().loadPreset ((int) (it - presets.begin()));
    juce::MemoryBlock state;
    app.getStateInformation (state);
    plugin.restoreBlock ({ static_cast<const char*> (state.getData()), static_cast<const char*> (state.getData()) + state.getSize() });
    editor.idle (40);
    EXPECT_FLOAT_EQ (editor.writes[portOf ("mix")], 45.0f);
    EXPECT_FLOAT_EQ (editor.writes[portOf ("quality")], 2.0f);
    EXPECT_FLOAT_EQ (editor.writes[portOf ("b1_gain")], 3.0f);
    EXPECT_EQ (editor.writes.count (portOf ("b2_gain")), 0u) << "what did not change is not written";

    // The host moves a port: the parameter follows, and nothing echoes back.
    editor.writes.clear();
    editor.portEvent (portOf ("b3_gain"), 7.5f);
    editor.portEvent (portOf ("b4_freq"), 2500.0f);
    editor.idle();
    EXPECT_TRUE (editor.writes.empty());
    const auto reader = readState (plugin);
    EXPECT_FLOAT_EQ (reader->apvts.getRawParameterValue ("b3_gain")->load(), 7.5f);
}

// Two instances with their editors open at once, opened and closed 100 times,
// with audio running between: each editor follows its own instance.
TEST_F (Lv2Editor, SeveralEditorsOpenAndCloseAHundredTimes)
{
    RunningPlugin first (host), second (host);
    HostWindow parentA (display, 800, 600), parentB (display, 800, 600);
    for (int round = 0; round < 100; ++round)
    {
        HostedEditor a (host, first, parentA.window), b (host, second, parentB.window);
        ASSERT_TRUE (a.isOpen() && b.isOpen()) << "round " << round;
        a.idle (2);
        b.idle (2);
        a.portEvent (portOf ("mix"), (float) round);
        first.process (512);
        second.process (512);
        a.idle (1);
        b.idle (1);
        ASSERT_EQ (b.writes.count (portOf ("mix")), 0u) << "round " << round;
    }
    EXPECT_FLOAT_EQ (readState (first)->apvts.getRawParameterValue ("mix")->load(), 99.0f);
    EXPECT_FLOAT_EQ (readState (second)->apvts.getRawParameterValue ("mix")->load(), 50.0f);
}
