#pragma once

// A minimal LV2 host on Debian's lilv, as the tests need it: a world that sees
// only the built bundle (a private LV2_PATH), the plug-in found by its URI, and
// instances with every port connected to buffers the test owns.

#include "tools/TempFolder.h"

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltrane::test
{

// URIDs for the plug-in's map feature.
class UridMap
{
public:
    UridMap();
    const LV2_Feature* feature() const { return &mapFeature; }
    LV2_URID_Map* map() { return &mapData; }
    LV2_URID_Unmap* unmap() { return &unmapData; }

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid);

    std::mutex lock;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
    LV2_Feature mapFeature;
};

class LilvHost
{
public:
    LilvHost();
    ~LilvHost();

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr; // nullptr: the bundle does not offer the URI
    UridMap urids;

    LilvNode* uri (const char* text) const { return lilv_new_uri (world, text); }
    const LilvPort* port (const char* symbol) const;

private:
    TempFolder folder;
};

// One running instance. Audio ports are connected to `in` and `out` (two
// channels each), control ports to `controls`, by port index.
class RunningPlugin
{
public:
    struct Options
    {
        double sampleRate = 48000.0;
        bool withFeatures = true; // urid:map; without, as lv2apply runs it
        bool activate = true;     // false: call activate() after setting ports
        int length = 4096;        // samples per audio buffer
    };

    RunningPlugin (LilvHost& host, Options options);
    explicit RunningPlugin (LilvHost& host) : RunningPlugin (host, Options {}) {}
    ~RunningPlugin();

    void activate();
    float& control (const char* symbol);
    // The plug-in's own state extension, called directly: what it saves, and a restore of `block`.
    std::vector<char> savedBlock();
    void restoreBlock (const std::vector<char>& block);
    // Runs n samples of in[c][offset..] into out[c][offset..].
    void run (int offset, int n);
    // Processes whole buffers in blocks of `block`.
    void process (int block);
    void setLength (int n);
    // Applies a preset or state through lilv (ports and state).
    void restore (const LilvState* state);

    LilvHost& host;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<float> in[2], out[2];
    bool connectRightInput = true;
    bool connectRightOutput = true;

private:
    static void setPortValue (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type);
    void connectAudio (int offset);
    bool active = false;
};

// The preset with this rdfs:label, or nullptr; owned by the caller.
LilvNode* presetNamed (LilvHost& host, const std::string& label);
// Every preset's rdfs:label.
std::vector<std::string> presetLabels (LilvHost& host);

} // namespace veltrane::test
