// The renderer's "--set ID=VALUE" text, parsed directly and as part of a whole
// command line. Parsing never throws; a setting it accepts names a parameter and
// a value inside that parameter's range, and applying it moves the parameter there.

#include "FuzzSupport.h"

#include "plugin/UntrustedXml.h"
#include "tools/ParamSetting.h"
#include "tools/RenderOptions.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    veltrane::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace veltrane::fuzz;
    if (size > 4096)
        return 0;
    static auto* processor = new VeltraneProcessor();
    // Only what the tool lets through: an argument ends at a zero byte, and the
    // tool refuses one that is not strict UTF-8 (overlong forms included, which
    // JUCE's own check lets by) before any parsing.
    const auto* chars = reinterpret_cast<const char*> (data);
    const auto length = (size_t) (std::find (chars, chars + size, '\0') - chars);
    if (! veltrane::isValidUtf8 (chars, length))
        return 0;
    const auto text = juce::String::fromUTF8 (chars, (int) length);

    veltrane::render::ParamSetting setting;
    const auto error = veltrane::render::parseSetting (text, processor->apvts, setting);
    if (error.isEmpty())
    {
        if (setting.parameter == nullptr)
            fail ("accepted '" + text + "' without a parameter");
        const auto& range = setting.parameter->getNormalisableRange();
        if (! std::isfinite (setting.value) || setting.value < range.start || setting.value > range.end)
            fail ("accepted '" + text + "' as " + juce::String (setting.value));
        veltrane::render::applySetting (setting);
        const float live = setting.parameter->convertFrom0to1 (setting.parameter->getValue());
        if (std::abs (live - setting.value) > 1.0e-4f * std::max (1.0f, std::abs (setting.value)))
            fail ("'" + text + "' applied as " + juce::String (live) + ", parsed as " + juce::String (setting.value));
        checkParameters (*processor, "--set", std::nullopt); // --set may switch solo and listen
    }
    else if (setting.parameter != nullptr)
    {
        fail ("rejected '" + text + "' but filled in a parameter");
    }

    veltrane::render::RenderOptions options;
    juce::StringArray args { "--set", text, "in.wav", "-o", "out.wav" };
    const auto commandLineError = veltrane::render::parseCommandLine (args, options);
    if (commandLineError.isEmpty() && options.settings.size() != 1)
        fail ("the command line took --set '" + text + "' as " + juce::String (options.settings.size()) + " settings");
    return 0;
}
