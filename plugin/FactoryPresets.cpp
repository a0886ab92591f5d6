/*
 * Builds the table of factory presets, each a name, a bank and a flat list of parameter ids with
 * values. Small helper functions each return a piece of such a list, one for a band and one for
 * each single setting, and preset joins the pieces in the order they are written. The table is
 * therefore written in the controls' own units, and the ids come from the parameter table rather
 * than being spelled out here. It is built once, on the first call of getFactoryPresets, and
 * shared by later callers as a constant.
 */
#include "plugin/FactoryPresets.h"

#include "plugin/ParamTable.h"

#include <initializer_list>

namespace veltrane
{

namespace
{
using Values = std::vector<std::pair<const char*, float>>;

using Sat = dsp::SaturationIndex;
using Channel = dsp::ChannelMode;

// Read from the parameter table at compile time, so changing the default Q there also changes
// every preset band that names no Q of its own.
constexpr float defaultQ = params::kBandRows[params::bandQ].defaultValue;

// A listed band always carries all five of its values, so that loading it
// never depends on what the previous preset left behind.
Values band (int number, float freq, float gain, float q, Sat type, Channel channel = dsp::kStereo)
{
    // Bands are numbered from 1 in the table below but from 0 in bandIndex: band (1, ...) asks for
    // bandIndex (0, offset). The lambda returns the parameter's id for one setting of this band,
    // so a number outside the existing bands would ask for an index that is not this band's
    // setting.
    const auto id = [number] (int offset) { return params::idOf (params::bandIndex (number - 1, offset)); };
    // For band (1, 120, 4, warmTube) this gives frequency 120, gain 4, the default Q, and the
    // numbers of kWarmTube and kStereo. The enum numbers are stored as floats because every preset
    // value is one; updateEngineParams rounds such choice values back to an index, so the enums
    // and the parameters' choices must keep the same order. The band's on, solo and listen
    // switches are not among the five, so a preset's list says nothing about them.
    return { { id (params::bandFreq), freq },
             { id (params::bandGain), gain },
             { id (params::bandQ), q },
             { id (params::bandType), (float) type },
             { id (params::bandChannel), (float) channel } };
}

// The fourth argument decides between the two overloads. In band (4, 3000, 1.5f, 0.8f, tube) it is
// a number and becomes the Q; in band (5, 6000, 5, tube) it is a saturation type, so this overload
// is taken and the Q is the default. A channel may follow the type in either form.
Values band (int number, float freq, float gain, Sat type, Channel channel = dsp::kStereo)
{
    return band (number, freq, gain, defaultQ, type, channel);
}

// A list with a single pair, so that a lone setting and a whole band have the same type and can
// stand side by side in a preset. The outer braces are the list, the inner ones the pair. The pair
// keeps the id as a pointer, not a copy of its text.
Values value (int index, float v) { return { { params::idOf (index), v } }; }
// The mode's number is the parameter's choice value, which asChoice turns back into a DriveMode
// for the engine.
Values drive (dsp::DriveMode mode) { return value (params::driveMode, (float) mode); }
// The params:: prefix is needed in these helpers: on its own, mix would name this function and not
// the parameter's index.
Values mix (float percent) { return value (params::mix, percent); }
// Percent, as the parameter holds it: airMid (30) stores 30, and updateEngineParams scales it to
// 0.3 for the engine.
Values airMid (float percent) { return value (params::airMid, percent); }
Values airHigh (float percent) { return value (params::airHigh, percent); }
// Decibels, turned into a factor only in computeGainTargets: 2 dB gives 10^(2/20), about 1.26.
// Together with linkOn, as in "Loudness Lift", the output target falls by the same 2 dB, a factor
// of about 0.79.
Values inputGain (float decibels) { return value (params::inputGain, decibels); }
// The latency is looked up by quality, so a preset that lists this can also change the latency
// reported to the host.
Values quality16x() { return value (params::quality, (float) dsp::kQuality16x); }
// Switches are stored as 1 for on; the engine mapping reads 0.5 and above as on. There is no
// helper for off, so a preset that leaves a switch out simply has no entry for it.
Values deEmphasisOn() { return value (params::deEmphasis, 1.0f); }
Values linkOn() { return value (params::link, 1.0f); }

// The bank comes first here so that the table reads in groups, while FactoryPreset takes the name
// first; the initialiser below swaps them. Both are plain strings, so the compiler would not
// notice an exchange.
FactoryPreset preset (const char* bank, const char* name, std::initializer_list<Values> parts)
{
    FactoryPreset result { name, bank, {} };
    // Appends the pairs as they come, without sorting or merging: a setting listed twice would
    // appear twice. "Gentle Master Glue" has three bands of five values plus quality and mix,
    // which makes 17 pairs.
    for (const auto& part : parts)
        result.values.insert (result.values.end(), part.begin(), part.end());
    return result;
}

// Short names for the table below.
constexpr auto tube = dsp::kTube;
constexpr auto warmTube = dsp::kWarmTube;
constexpr auto solid = dsp::kSolid;
constexpr auto tape = dsp::kTape;
constexpr auto classB = dsp::kClassB;
constexpr auto diode = dsp::kDiode;
constexpr auto digital = dsp::kDigital;
constexpr auto bit = dsp::kBit;
constexpr auto rectify = dsp::kRectify;
constexpr auto clean = dsp::kClean;
// The last argument of band; a band that names no channel is stereo.
constexpr auto mid = dsp::kMid;
constexpr auto side = dsp::kSide;
// For drive, not for band: these are drive modes, and a preset without drive lists no mode at all.
constexpr auto medium = dsp::kMedium;
constexpr auto aggressive = dsp::kAggressive;

// The order written here is the order callers receive, with the presets of a bank kept together. A
// preset holds only what it sets: "Sparkle Top" gives two pairs, airMid and airHigh, and no band.
// A parameter left out has no entry rather than a default one, so code that applies a preset has
// to settle the remaining parameters itself.
std::vector<FactoryPreset> buildTable()
{
    // clang-format off
    return {
        preset ("Basics", "Warm Lows", { band (1, 120, 4, warmTube) }),
        preset ("Basics", "Tube Brightener", { band (4, 3000, 1.5f, 0.8f, tube), band (5, 6000, 5, tube) }),
        preset ("Basics", "Tape Bass", { band (1, 90, 5, tape), band (2, 200, 2, 1.0f, tape), drive (medium) }),
        preset ("Basics", "Vocal Air", { band (5, 10000, 5, diode), airHigh (35) }),
        preset ("Basics", "Snare Bite", { band (2, 200, 3, 1.2f, tape), band (4, 3500, 5, 1.2f, classB), drive (medium) }),
        preset ("Basics", "Wide Sides", { band (1, 120, -4, clean, side), band (4, 3000, 3, 0.7f, solid, side),
                                          band (5, 8000, 5, tube, side) }),
        preset ("Basics", "Clean Parallel EQ", { band (1, 80, 3, clean), band (3, 1000, 2, clean), band (5, 10000, 3, clean) }),
        preset ("Basics", "Gentle Master Glue", { band (1, 60, 1.5f, tape), band (3, 800, 1, 0.5f, tube),
                                                  band (5, 12000, 1.5f, tube), quality16x(), mix (40) }),
        preset ("Basics", "Solid Presence", { band (4, 2500, 4, 0.9f, solid) }),
        preset ("Basics", "Low End Harmonics", { band (1, 80, 8, tube), drive (medium), deEmphasisOn() }),
        preset ("Basics", "Crunchy Mids", { band (3, 1000, 6, 1.0f, solid), drive (medium), mix (45) }),
        preset ("Basics", "Octave Shimmer", { band (5, 5000, 4, rectify), mix (35) }),
        preset ("Basics", "Lo-Fi Bits", { band (1, 80, -4, clean), band (3, 1500, 6, 0.9f, bit), band (5, 8000, -6, clean) }),
        preset ("Basics", "Sparkle Top", { airMid (30), airHigh (40) }),

        preset ("Vocals", "Pop Vocal Shine", { band (1, 100, -3, clean), band (3, 350, -2, 1.2f, clean),
                                               band (4, 3200, 3, 0.9f, tube), band (5, 11000, 4, diode), airHigh (25) }),
        preset ("Vocals", "Rap Vocal Forward", { band (2, 180, 2, 1.0f, warmTube), band (4, 2800, 4, 1.0f, solid),
                                                 band (5, 9000, 3, tube), drive (medium) }),
        preset ("Vocals", "Breathy Ballad", { band (3, 250, -2, 1.0f, clean), band (5, 12000, 5, tube), airMid (15),
                                              airHigh (40) }),
        preset ("Vocals", "Warm Intimate Vocal", { band (2, 220, 3, 0.9f, warmTube), band (4, 2500, 1.5f, tube),
                                                   band (5, 9000, 2, warmTube) }),
        preset ("Vocals", "Vocal De-Mud and Sparkle", { band (3, 300, -3, 1.4f, clean), band (4, 4000, 2, diode),
                                                        band (5, 10000, 3, tube), airMid (20) }),
        preset ("Vocals", "Telephone Vocal", { band (1, 400, -12, clean), band (3, 1500, 8, 1.5f, digital),
                                               band (5, 3500, -12, clean), drive (medium), mix (60) }),
        preset ("Vocals", "Gritty Rock Vocal", { band (3, 1200, 6, 1.0f, solid), band (4, 3000, 4, 1.0f, solid),
                                                 drive (aggressive), mix (40) }),
        preset ("Vocals", "Backing Vocals Silk", { band (4, 5000, 3, tube), band (5, 10000, 4, tube, side), mix (45),
                                                   airHigh (30) }),
        preset ("Vocals", "Vocal Chest Tone", { band (2, 150, 4, 0.8f, tape), band (3, 450, -1.5f, 1.0f, clean) }),
        preset ("Vocals", "Lo-Fi Radio Vocal", { band (1, 250, -8, clean), band (3, 1800, 8, 0.9f, bit),
                                                 band (5, 6000, -8, clean), mix (55) }),
        preset ("Vocals", "Harmonic Presence", { band (4, 3000, 9, tube), deEmphasisOn() }),

        preset ("Guitars", "Acoustic Sparkle", { band (1, 120, -2, clean), band (3, 400, -2, 1.2f, clean),
                                                 band (5, 9000, 4, tube), airHigh (30) }),
        preset ("Guitars", "Acoustic Body", { band (2, 180, 3, 1.0f, warmTube), band (4, 3500, 2, diode) }),
        preset ("Guitars", "Electric Crunch Lift", { band (3, 900, 5, 1.0f, solid), band (4, 2500, 3, 1.2f, classB),
                                                     drive (medium) }),
        preset ("Guitars", "Clean Guitar Chime", { band (4, 3000, 3, tube), band (5, 7000, 3, diode) }),
        preset ("Guitars", "Rhythm Guitar Tighten", { band (1, 100, -4, clean), band (2, 300, -2, 1.4f, clean),
                                                      band (4, 2000, 3, tape) }),
        preset ("Guitars", "Lead Guitar Cut", { band (3, 1500, 5, 1.2f, tube), band (4, 4000, 2, diode), drive (medium) }),
        preset ("Guitars", "Wide Double Tracks", { band (4, 3000, 4, solid, side), band (5, 8000, 3, tube, side) }),
        preset ("Guitars", "Fuzz Edge", { band (3, 800, 8, 0.8f, digital), drive (aggressive), mix (35) }),
        preset ("Guitars", "Octave Up Guitar", { band (4, 1500, 6, 1.0f, rectify), mix (40) }),

        preset ("Drums", "Kick Thump", { band (1, 60, 5, tape), band (3, 350, -3, 1.5f, clean), drive (medium) }),
        preset ("Drums", "Kick Click", { band (1, 55, 2, tape), band (4, 3500, 5, 1.4f, classB) }),
        preset ("Drums", "Snare Body and Crack", { band (2, 220, 4, 1.2f, tape), band (4, 5000, 4, 1.0f, classB) }),
        preset ("Drums", "Snare Rim Bite", { band (4, 2800, 6, 1.5f, classB), drive (aggressive), mix (40) }),
        preset ("Drums", "Tom Warmth", { band (2, 120, 4, 1.0f, warmTube), band (3, 500, -2, 1.0f, clean) }),
        preset ("Drums", "Overheads Silk", { band (3, 400, -2, clean), band (5, 10000, 4, tube), airHigh (30) }),
        preset ("Drums", "Drum Bus Punch", { band (1, 70, 3, tape), band (3, 1000, 2, 0.7f, solid), band (5, 8000, 2, tube),
                                             drive (medium), mix (45) }),
        preset ("Drums", "Room Smash", { band (3, 1500, 10, 0.6f, digital), drive (aggressive), mix (30) }),
        preset ("Drums", "Hi-Hat Sheen", { band (5, 9000, 3, diode), airMid (20) }),
        preset ("Drums", "Parallel Drum Crush", { band (1, 80, 6, tape), band (4, 3000, 6, classB), drive (aggressive),
                                                  mix (35) }),
        preset ("Drums", "Lo-Fi Breakbeat", { band (1, 60, -3, clean), band (3, 1200, 6, bit), band (5, 9000, -8, clean) }),

        preset ("Bass", "Small Speaker Bass", { band (1, 80, 10, tube), drive (medium), deEmphasisOn() }),
        preset ("Bass", "Tape Sub Warmth", { band (1, 50, 4, tape) }),
        preset ("Bass", "Growl Bass", { band (3, 700, 6, 1.0f, solid), drive (medium) }),
        preset ("Bass", "Bass Octave Up", { band (2, 150, 6, 1.0f, rectify), mix (40) }),
        preset ("Bass", "DI Bass Amp Tone", { band (2, 120, 3, warmTube), band (3, 800, 4, 1.0f, tube), band (5, 5000, -6, clean) }),
        preset ("Bass", "808 Knock", { band (1, 60, 8, solid), drive (medium), deEmphasisOn() }),
        preset ("Bass", "Pick Bass Clank", { band (4, 2500, 5, 1.2f, classB) }),
        preset ("Bass", "Fat Synth Bass", { band (1, 90, 4, tape), band (2, 250, 3, 0.8f, solid), drive (medium) }),

        preset ("Keys & Synths", "Piano Warmth", { band (2, 200, 3, warmTube), band (5, 8000, 2, tube) }),
        preset ("Keys & Synths", "Bright Piano", { band (4, 3000, 3, diode), band (5, 10000, 3, tube), airHigh (20) }),
        preset ("Keys & Synths", "Electric Piano Bark", { band (3, 800, 6, 1.0f, tube), drive (medium) }),
        preset ("Keys & Synths", "Pad Air", { band (3, 400, -2, clean), band (5, 12000, 4, tube), airMid (20), airHigh (50) }),
        preset ("Keys & Synths", "Synth Lead Edge", { band (4, 2200, 6, 1.0f, solid), drive (medium) }),
        preset ("Keys & Synths", "Organ Drive", { band (3, 1000, 8, 0.6f, tube), drive (aggressive), mix (45) }),
        preset ("Keys & Synths", "Pluck Sparkle", { band (4, 4000, 4, diode), airMid (30) }),
        preset ("Keys & Synths", "Wide Synth", { band (4, 2500, 4, tube, side), band (5, 9000, 4, tube, side) }),

        preset ("Mix Bus", "Mix Bus Warmth", { band (1, 100, 1.5f, tape), band (5, 10000, 1.5f, tube), mix (40) }),
        preset ("Mix Bus", "Analog Console", { band (1, 60, 1, tape), band (3, 1000, 1, 0.5f, solid), band (5, 12000, 1, tube),
                                               quality16x(), mix (45) }),
        preset ("Mix Bus", "Loudness Lift", { band (1, 80, 2.5f, tape), band (4, 3000, 1.5f, tube), band (5, 10000, 2, tube),
                                              drive (medium), inputGain (2), linkOn() }),
        preset ("Mix Bus", "Mud Cleaner", { band (2, 250, -2.5f, 1.0f, clean), band (5, 8000, 2, tube) }),
        preset ("Mix Bus", "Wide Mix", { band (1, 100, -2, clean, side), band (5, 10000, 2.5f, tube, side) }),
        preset ("Mix Bus", "Tape Bus", { band (1, 70, 2, tape), band (3, 600, 1.5f, 0.5f, tape), band (5, 12000, -1.5f, clean),
                                         drive (medium), mix (45) }),
        preset ("Mix Bus", "Focused Low End", { band (1, 150, -6, clean, side), band (2, 80, 2, 0.8f, tape, mid) }),

        preset ("Master", "Master Sheen", { band (5, 14000, 1.5f, tube), quality16x(), airHigh (15) }),
        preset ("Master", "Master Warmth", { band (1, 80, 1.5f, tape), band (2, 250, 0.5f, warmTube), quality16x() }),
        preset ("Master", "Master Loud and Clear", { band (1, 60, 1.5f, tape), band (4, 3500, 1, tube), band (5, 12000, 1.5f, tube),
                                                     drive (medium), quality16x(), mix (40) }),
        preset ("Master", "Master Width", { band (1, 120, -1.5f, clean, side), band (5, 9000, 1.5f, tube, side), quality16x() }),
        preset ("Master", "Master Low End Weight", { band (1, 50, 2, tape), quality16x() }),
        preset ("Master", "Master Tape Glue", { band (1, 70, 1, tape), band (3, 900, 0.5f, 0.4f, tape), band (5, 15000, -0.5f, clean),
                                                quality16x() }),
        preset ("Master", "Master Harmonic Excite", { band (1, 70, 3, tube), band (5, 8000, 4, tube), deEmphasisOn(), quality16x(),
                                                      mix (45) }),
        preset ("Master", "Master Air", { quality16x(), airMid (10), airHigh (25) }),
    };
    // clang-format on
}
} // namespace

// The reference stays valid until the program's static objects are destroyed, so callers may keep
// it or pointers into the table.
const std::vector<FactoryPreset>& getFactoryPresets()
{
    // Built on the first call, and C++ makes threads that arrive together wait for one build. That
    // call allocates the whole table, so it does not belong on the audio thread.
    static const std::vector<FactoryPreset> table = buildTable();
    return table;
}

} // namespace veltrane
