// The editor's LV2 UI descriptor: the host's UI entry points, each a thin call
// into EditorWindow.

#include "lv2/EditorWindow.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace
{
using veltrane::lv2::EditorWindow;

// The handle is the pointer that instantiate returned, so the cast holds for no other value.
EditorWindow& windowOf (LV2UI_Handle handle)
{
    return *static_cast<EditorWindow*> (handle);
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    veltrane::lv2::PluginInstance* instance = nullptr;
    // The feature list ends with a null entry, and a null list counts as empty. A feature the host
    // doesn't offer leaves its pointer null; EditorWindow checks resize and touch before each use.
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
    {
        if (std::strcmp ((*f)->URI, LV2_UI__parent) == 0)
            parent = (*f)->data;
        else if (std::strcmp ((*f)->URI, LV2_UI__resize) == 0)
            resize = static_cast<const LV2UI_Resize*> ((*f)->data);
        else if (std::strcmp ((*f)->URI, LV2_UI__touch) == 0)
            touch = static_cast<const LV2UI_Touch*> ((*f)->data);
        else if (std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0)
            instance = static_cast<veltrane::lv2::PluginInstance*> ((*f)->data);
    }
    // The meters and the spectrum come from the running instance: no editor without it.
    if (instance == nullptr)
        return nullptr;
    // The host owns the window through the handle until cleanup deletes it. The constructor puts
    // it on the desktop, so the native handle can be read right after.
    auto* window = new EditorWindow (*instance, write, controller, parent, resize, touch);
    *widget = window->nativeWindow();
    return window;
}

void cleanup (LV2UI_Handle handle)
{
    delete &windowOf (handle);
}

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    windowOf (handle).portEvent (port, size, format, buffer);
}

int idle (LV2UI_Handle handle)
{
    windowOf (handle).idle();
    // Zero tells the host that the UI is still open; any other value would mean it has closed.
    return 0;
}

int resize (LV2UI_Feature_Handle handle, int width, int height)
{
    windowOf (handle).hostResized (width, height);
    return 0;
}

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface { idle };
    // The handle stays null because the host passes the UI's own handle when it calls resize. Both
    // structs are static since the host keeps the pointers after this call.
    static const LV2UI_Resize resizeInterface { nullptr, resize };
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resizeInterface;
    return nullptr;
}

const LV2UI_Descriptor descriptor { veltrane::lv2::kUiUri, instantiate, cleanup, portEvent, extensionData };
} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    // Hosts count up from 0 until they get null, so index 1 ends the list.
    return index == 0 ? &descriptor : nullptr;
}
