// The built bundles as a host sees them: found and described by JUCE's VST3
// and LV2 hosting, instantiated, checked for name, parameters and buses, run on
// audio, and their state saved and restored through the plug-in interface.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace
{

// What the host must see, parameter by parameter in the plug-in's order: the
// name and the normalised default the plug-in announces. VST3 normalises with
// the parameter's own skew; an LV2 port carries only its plain range, so an LV2
// host normalises linearly.
struct ExpectedParameter
{
    juce::String name;
    float normalisedDefault;
    float linearDefault = normalisedDefault;
};

float linear (float value, float start, float end) { return (value - start) / (end - start); }
float skewed (float value, float start, float end, float skew) { return std::pow (linear (value, start, end), skew); }
float choice (int index, int count) { return (float) index / (float) (count - 1); }

std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> p {
        { "Input", linear (0.0f, -24.0f, 24.0f) },
        { "Output", linear (0.0f, -24.0f, 24.0f) },
        { "Link", 0.0f },
        { "Mix", linear (50.0f, 0.0f, 100.0f) },
        { "Mode", choice (0, 3) },
        { "De-Emphasis", 0.0f },
        { "Quality", choice (1, 3) },
        { "Mid Air", 0.0f },
        { "High Air", 0.0f },
    };
    const float frequencies[] = { 42.0f, 165.0f, 640.0f, 2500.0f, 9600.0f };
    for (int band = 0; band < 5; ++band)
    {
        const auto prefix = "Band " + juce::String (band + 1) + " ";
        p.push_back ({ prefix + "On", 1.0f });
        p.push_back ({ prefix + "Freq", skewed (frequencies[band], 20.0f, 20000.0f, 0.19885139f),
                       linear (frequencies[band], 20.0f, 20000.0f) });
        p.push_back ({ prefix + "Gain", linear (0.0f, -12.0f, 18.0f) });
        p.push_back ({ prefix + "Q", skewed (0.71f, 0.1f, 10.0f, 0.24872234f), linear (0.71f, 0.1f, 10.0f) });
        p.push_back ({ prefix + "Saturation", choice (2, 11) });
        p.push_back ({ prefix + "Channel", choice (0, 5) });
        p.push_back ({ prefix + "Solo", 0.0f });
        p.push_back ({ prefix + "Harmonics Only", 0.0f });
    }
    return p;
}

// Parameters by name: an LV2 host lists them in its own order.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (64) == name)
            return p;
    ADD_FAILURE() << "no parameter named " << name;
    static juce::AudioParameterFloat missing ({ "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f);
    return &missing;
}

struct HostedFormat
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    const char* bundle;
    // What a scan hit must equal to be ours (the LV2 URI), or nullptr: any hit is described.
    const char* identifier;
    // VST3 shows the plug-in's parameter order, skews and bus names, and reports
    // the values a restored state brings; JUCE's LV2 hosting shows none of these.
    bool keepsPluginOrder;
    // LV2: the host's ports hold the values and a restore gives them all back,
    // solo included; elsewhere a restore turns solo and listen off.
    bool hostOwnsValues;
};

// Test names and messages show the format, not the bytes of the record.
void PrintTo (const HostedFormat& format, std::ostream* os) { *os << format.name; }

const HostedFormat formats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, VELTRANE_VST3_BUNDLE, nullptr, true, false },
    { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, VELTRANE_LV2_BUNDLE, VELTRANE_LV2_URI, false, true },
};

class HostedPlugin : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        format = GetParam().make();
        const juce::File bundle (GetParam().bundle);
        ASSERT_TRUE (bundle.exists()) << bundle.getFullPathName();

        // As a host scans: the folder that holds the bundle, then each hit described.
        // LV2 hosting lists every plug-in installed on the machine as well, so
        // ours is picked by its URI, the VST3 by its name and maker.
        const juce::FileSearchPath folder (bundle.getParentDirectory().getFullPathName());
        const char* identifier = GetParam().identifier;
        for (const auto& hit : format->searchPathsForPlugins (folder, false, false))
        {
            if (identifier != nullptr && hit != identifier)
                continue;
            juce::OwnedArray<juce::PluginDescription> described;
            format->findAllTypesForFile (described, hit);
            for (auto* d : described)
                if (d->name == "Veltrane" && d->manufacturerName == "Veltrane")
                    found.add (new juce::PluginDescription (*d));
        }
        ASSERT_EQ (found.size(), 1) << "Veltrane plug-ins found in " << folder.toString();
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> found;
};

void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

float rms (const juce::AudioBuffer<float>& b, int channel) { return b.getRMSLevel (channel, 0, b.getNumSamples()); }

// Block number `block` of a 640 Hz tone (band 3's default centre) at 48 kHz.
void sine (juce::AudioBuffer<float>& b, int block)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, 0.25f * (float) std::sin (2.0 * M_PI * 640.0 * (block * b.getNumSamples() + i) / 48000.0));
}

// Plays the tone for a while and returns output RMS over input RMS of the last block.
float toneGain (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 32; ++block)
    {
        sine (buffer, block);
        input.makeCopyOf (buffer);
        instance.processBlock (buffer, midi);
    }
    return rms (buffer, 0) / rms (input, 0);
}

// The plug-in's own saved document inside whatever a host saves. JUCE's VST3
// hosting wraps its own XML in a state block and keeps the plug-in's block as
// one run of JUCE's base-64 text ("size.data"); JUCE's LV2 hosting saves lilv's
// Turtle, where the plug-in's state is a base-64 literal in triple quotes.
std::unique_ptr<juce::XmlElement> pluginDocument (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto text = hostXml != nullptr ? hostXml->toString() : hostState.toString();
    if (text.contains ("\"\"\""))
    {
        const auto literal = text.fromFirstOccurrenceOf ("\"\"\"", false, false).upToFirstOccurrenceOf ("\"\"\"", false, false);
        juce::MemoryOutputStream bytes;
        if (juce::Base64::convertFromBase64 (bytes, literal.removeCharacters (" \t\r\n")))
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getDataSize()))
                if (xml->hasTagName ("VeltraneState"))
                    return xml;
    }
    const juce::String alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");
    for (int start = 0; start < text.length();)
    {
        int end = start;
        while (end < text.length() && alphabet.containsChar (text[end]))
            ++end;
        juce::MemoryBlock block;
        if (end - start > 16 && block.fromBase64Encoding (text.substring (start, end)))
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
                if (xml->hasTagName ("VeltraneState"))
                    return xml;
        start = end + 1;
    }
    ADD_FAILURE() << "no Veltrane state in the host's state";
    return {};
}

// A parameter's value in its own units as the plug-in itself saves it.
double savedValue (const juce::XmlElement& document, const juce::String& id)
{
    if (auto* params = document.getChildByName ("PARAMS"))
        if (auto* param = params->getChildByAttribute ("id", id))
            return param->getDoubleAttribute ("value");
    ADD_FAILURE() << "no saved value for " << id;
    return std::nan ("");
}

// Plays a few blocks of silence and lets the message thread run, so that what
// a host set has reached the plug-in (an LV2 plug-in hears changes while it runs).
void settle (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
        pumpMessages();
    }
}

struct ChoiceParameter
{
    juce::String name, id;
    juce::StringArray labels;
};

std::vector<ChoiceParameter> choiceParameters()
{
    std::vector<ChoiceParameter> choices {
        { "Mode", "drive_mode", { "Subtle", "Medium", "Aggressive" } },
        { "Quality", "quality", { "Normal", "4x", "16x" } },
    };
    for (int band = 1; band <= 5; ++band)
    {
        const auto prefix = "Band " + juce::String (band) + " ";
        const auto id = "b" + juce::String (band) + "_";
        choices.push_back ({ prefix + "Saturation", id + "type", { "Tube", "Warm Tube", "Solid", "Tape", "Class B", "Diode", "Digital", "Bit", "Rectify", "Half Rectify", "Clean" } });
        choices.push_back ({ prefix + "Channel", id + "channel", { "Stereo", "Left", "Right", "Mid", "Side" } });
    }
    return choices;
}

} // namespace

TEST_P (HostedPlugin, DescribesItselfAsVeltrane)
{
    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Veltrane");
    EXPECT_EQ (d.manufacturerName, "Veltrane");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    if (juce::String (GetParam().name) == "VST3")
        EXPECT_EQ (d.category, "Fx|EQ");

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Veltrane");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

TEST_P (HostedPlugin, ShowsTheFortyNineParametersWithTheirNamesAndDefaults)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    const auto expected = expectedParameters();
    // The plug-in wrappers add the host's bypass switch to the plug-in's own 49.
    ASSERT_EQ (params.size(), 50);
    findParameter (*instance, "Bypass");
    for (int i = 0; i < 49; ++i)
    {
        const auto& e = expected[(size_t) i];
        if (GetParam().keepsPluginOrder)
            EXPECT_EQ (params[i]->getName (64), e.name) << "parameter " << i;
        auto* p = findParameter (*instance, e.name);
        const float normalised = GetParam().keepsPluginOrder ? e.normalisedDefault : e.linearDefault;
        EXPECT_NEAR (p->getDefaultValue(), normalised, 1.0e-4f) << e.name;
        EXPECT_NEAR (p->getValue(), normalised, 1.0e-4f) << e.name << " starts at its default";
        EXPECT_TRUE (p->isAutomatable()) << e.name;
    }
}

TEST_P (HostedPlugin, OffersStereoInAndOut)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelCountOfBus (true, 0), 2);
    EXPECT_EQ (instance->getChannelCountOfBus (false, 0), 2);
    if (GetParam().keepsPluginOrder)
    {
        EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
        // Mono in is accepted; mono out is not.
        juce::AudioProcessor::BusesLayout monoIn;
        monoIn.inputBuses.add (juce::AudioChannelSet::mono());
        monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (instance->checkBusesLayoutSupported (monoIn));
        juce::AudioProcessor::BusesLayout monoOut;
        monoOut.inputBuses.add (juce::AudioChannelSet::stereo());
        monoOut.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_FALSE (instance->checkBusesLayoutSupported (monoOut));
    }
}

TEST_P (HostedPlugin, PassesAudioAtDefaultsAndBoostsWhenABandIsRaised)
{
    auto instance = instantiate (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;

    // Every band at 0 dB: the input comes back unchanged.
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    float worst = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        sine (buffer, block);
        input.makeCopyOf (buffer);
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                worst = std::max (worst, std::abs (buffer.getSample (ch, i) - input.getSample (ch, i)));
    }
    EXPECT_LT (worst, 1.0e-3f);

    // Band 3 (a bell at 640 Hz) to +12 dB: the 640 Hz tone comes out about four times louder.
    auto* gain = findParameter (*instance, "Band 3 Gain");
    gain->setValueNotifyingHost (linear (12.0f, -12.0f, 18.0f));
    pumpMessages();
    for (int block = 8; block < 40; ++block)
    {
        sine (buffer, block);
        input.makeCopyOf (buffer);
        instance->processBlock (buffer, midi);
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT (rms (buffer, ch), 2.5f * rms (input, ch)) << "channel " << ch;
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    instance->releaseResources();
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHostInterface)
{
    auto original = instantiate();
    ASSERT_NE (original, nullptr);
    // Changes reach an LV2 plug-in only while it runs: prepare first, then play.
    original->enableAllBuses();
    original->prepareToPlay (48000.0, 512);
    findParameter (*original, "Band 2 Gain")->setValueNotifyingHost (linear (6.5f, -12.0f, 18.0f));
    findParameter (*original, "Quality")->setValueNotifyingHost (choice (2, 3));
    findParameter (*original, "Mix")->setValueNotifyingHost (linear (25.0f, 0.0f, 100.0f));
    findParameter (*original, "Band 3 Gain")->setValueNotifyingHost (linear (12.0f, -12.0f, 18.0f));
    pumpMessages();
    EXPECT_GT (toneGain (*original), 2.5f);
    if (! GetParam().hostOwnsValues)
        findParameter (*original, "Band 4 Solo")->setValueNotifyingHost (1.0f);
    pumpMessages();
    toneGain (*original);
    pumpMessages();

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto restored = instantiate();
    ASSERT_NE (restored, nullptr);
    restored->enableAllBuses();
    restored->prepareToPlay (48000.0, 512);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages();

    // The restored plug-in sounds like the saved one: band 3 still boosts.
    EXPECT_GT (toneGain (*restored), 2.5f);
    if (! GetParam().keepsPluginOrder)
        return;
    for (const auto& e : expectedParameters())
    {
        // A restore turns solo off; everything else comes back as it was.
        const float want = e.name == "Band 4 Solo" ? 0.0f : findParameter (*original, e.name)->getValue();
        EXPECT_NEAR (findParameter (*restored, e.name)->getValue(), want, 1.0e-4f) << e.name;
    }
    EXPECT_NEAR (findParameter (*restored, "Band 2 Gain")->getValue(), linear (6.5f, -12.0f, 18.0f), 1.0e-4f);
    EXPECT_NEAR (findParameter (*restored, "Quality")->getValue(), 1.0f, 1.0e-4f);
}

// A host that offers a choice's labels sets the value the label names: each
// choice set by its last label, then by a middle one, arrives as that index.
TEST_P (HostedPlugin, ChoiceLabelsSelectTheirChoice)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);
    settle (*instance); // JUCE's LV2 hosting drops changes made before the first block
    for (const int pick : { -1, 1 })
    {
        for (const auto& choice : choiceParameters())
        {
            auto* p = findParameter (*instance, choice.name);
            const auto label = choice.labels[pick < 0 ? choice.labels.size() - 1 : pick];
            p->setValueNotifyingHost (p->getValueForText (label));
            EXPECT_EQ (p->getCurrentValueAsText(), label) << choice.name;
        }
        settle (*instance);
        const auto document = pluginDocument (*instance);
        ASSERT_NE (document, nullptr);
        for (const auto& choice : choiceParameters())
            EXPECT_EQ (savedValue (*document, choice.id), pick < 0 ? choice.labels.size() - 1 : pick) << choice.name;
    }

    // And it sounds so: band 3 boosted on "Left" only leaves the right side as it was.
    findParameter (*instance, "Band 3 Saturation")->setValueNotifyingHost (findParameter (*instance, "Band 3 Saturation")->getValueForText ("Clean"));
    auto* channel = findParameter (*instance, "Band 3 Channel");
    channel->setValueNotifyingHost (channel->getValueForText ("Left"));
    findParameter (*instance, "Band 3 Gain")->setValueNotifyingHost (linear (12.0f, -12.0f, 18.0f));
    settle (*instance);
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 32; ++block)
    {
        sine (buffer, block);
        input.makeCopyOf (buffer);
        instance->processBlock (buffer, midi);
    }
    EXPECT_GT (rms (buffer, 0), 2.5f * rms (input, 0));
    EXPECT_NEAR (rms (buffer, 1), rms (input, 1), 0.05f * rms (input, 1));
    instance->releaseResources();
}

// Values a host sets right after a restore are the ones that stay, however the
// host's restore reaches the plug-in; the rest of the restored state stays too.
TEST_P (HostedPlugin, ValuesSetRightAfterARestoreStay)
{
    auto original = instantiate();
    ASSERT_NE (original, nullptr);
    original->enableAllBuses();
    original->prepareToPlay (48000.0, 512);
    findParameter (*original, "Band 3 Gain")->setValueNotifyingHost (linear (12.0f, -12.0f, 18.0f));
    findParameter (*original, "Band 2 Gain")->setValueNotifyingHost (linear (6.0f, -12.0f, 18.0f));
    settle (*original);
    juce::MemoryBlock state;
    original->getStateInformation (state);

    auto restored = instantiate();
    ASSERT_NE (restored, nullptr);
    restored->enableAllBuses();
    restored->prepareToPlay (48000.0, 512);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    findParameter (*restored, "Band 2 Gain")->setValueNotifyingHost (linear (-3.0f, -12.0f, 18.0f));
    findParameter (*restored, "Mix")->setValueNotifyingHost (linear (80.0f, 0.0f, 100.0f));
    settle (*restored);

    const auto document = pluginDocument (*restored);
    ASSERT_NE (document, nullptr);
    EXPECT_NEAR (savedValue (*document, "b2_gain"), -3.0, 1.0e-3);
    EXPECT_NEAR (savedValue (*document, "mix"), 80.0, 1.0e-3);
    EXPECT_NEAR (savedValue (*document, "b3_gain"), 12.0, 1.0e-3) << "the restored value stays";
    EXPECT_GT (toneGain (*restored), 2.5f);
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostedPlugin, ::testing::ValuesIn (formats),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.name); });
