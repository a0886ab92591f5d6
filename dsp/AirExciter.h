#pragma once

// "Air" for the top octaves of the summed output: two dynamic high shelves
// (mid air around 3 kHz, high air around 10 kHz, plus a gentle cut at 18 kHz)
// and two exciter voices that synthesise 2nd and 3rd harmonics of an upper
// band. Both back off when the signal is already bright or transient.
//
// The four voices (left mid, left high, right mid, right high) share one
// structure, so they run side by side in the four lanes of a vector, and the
// shelves of both channels in two lanes; every lane does what a one-voice,
// one-channel loop would do.

#include "dsp/AirVoices.h"
#include "dsp/Lanes.h"

#include <cstdint>

namespace veltrane::dsp
{

class AirExciter
{
public:
    struct SheenTuning
    {
        float highpassHz;
        float lowpassHz;
        float postHighpassHz;
        float postLowpassHz;
        float cubicShare; // share of the 3rd Chebyshev polynomial against the 2nd
    };

    static constexpr SheenTuning kMidTuning { 2000.0f, 5000.0f, 3500.0f, 9000.0f, 0.35f };
    static constexpr SheenTuning kHighTuning { 5000.0f, 8000.0f, 9000.0f, 14500.0f, 0.0f };

    AirExciter();

    void prepare (double sampleRate);
    void reset();

    // Amounts 0..1; each target is 1 - (1 - a)^2, so half the control gives 0.75.
    void setAmounts (float mid, float high) noexcept;

    // Recomputes the three shelves for the mid and high gains in dB; returns
    // whether any changed.
    bool updateShelves (float midDb, float highDb) noexcept;

    // In place. Leaves the audio untouched while both amounts are 0, and then
    // returns false.
    bool process (float* left, float* right, int numSamples) noexcept;

    // RMS of the signal the exciter adds (output minus input).
    float getAirLevel() const noexcept { return airLevel; }

    float getMidTarget() const noexcept { return midTarget; }
    float getHighTarget() const noexcept { return highTarget; }
    float getMidShelfDb() const noexcept { return midShelfDb; }
    float getHighShelfDb() const noexcept { return highShelfDb; }
    float getMidFactor() const noexcept { return midFactor; }
    float getHighFactor() const noexcept { return highFactor; }

private:
    // Longest run the passes of process() cover at once (the engine hands
    // over 16 samples at a time).
    static constexpr int kRun = 32;
    static_assert (kRun % kLaneCount == 0, "the factors are computed four samples at a time");

    // A shelf's coefficients in every lane, or one shelf per lane where they are computed.
    using ShelfLanes = airvoices::Shelf;

    // Per-sample values the first passes of process() hand to the others.
    // A member, so no run pays for clearing it.
    struct RunScratch
    {
        ShelfLanes shelfSets[3 * (kRun / 4 + 1)]; // three shelves per change of coefficients
        std::uint8_t shelfSet[kRun];              // each sample's set
        int setCount;                             // sets written so far
        // Each sample's fast envelopes of (above 4500 Hz, full band, above
        // 2500 Hz, above 7000 Hz), and the slow ones in lanes 2 and 3.
        Lanes envelopes[kRun][2];
        alignas (16) float midAmount[kRun], highAmount[kRun];
        alignas (16) float midFactor[kRun], highFactor[kRun];
        alignas (16) float midShelfTarget[kRun], highShelfTarget[kRun]; // in dB
        alignas (16) float midMix[kRun], highMix[kRun];
        alignas (16) float floor[kRun]; // the voices' envelope floor
        Lanes shelved[kRun];            // (left, right, -, -) after the three shelves
        Lanes voice[kRun];              // (left mid, left high, right mid, right high)
    };

    void amountPass (int n, RunScratch& r) noexcept;
    void factorPass (int n, RunScratch& r) noexcept;
    void shelfGainPass (int from, int to, RunScratch& r) noexcept;
    void mixPass (float* left, float* right, int n, const RunScratch& r) noexcept;
    void writeSet (ShelfLanes* set) const noexcept;
    void writeVoiceHalves() noexcept;

    ShelfLanes shelfCoefs {};          // lane i: shelf i
    float shelfAmplitudes[3] {};       // 10^(dB / 40) of each shelf's gain
    Lanes shelfTans {};                // tan(pi fc / fs) of each shelf, fixed per rate
    std::uint32_t shelfGainBits[3] {}; // the gains shelfCoefs were computed for
    bool shelfGainsKnown = false;      // false until computed at this rate

    airvoices::Bank voices {};
    Lanes shelfS1[3] {}, shelfS2[3] {}; // (left, right, 0, 0)

    // The detectors' lowpasses and the envelopes of (above 4500 Hz, full band,
    // above 2500 Hz, above 7000 Hz), the slow ones in lanes 2 and 3.
    airvoices::Detectors detectors {};

    // Smoothing coefficients.
    float airPowerCoef = 0.0f;
    float smoothCoef = 0.0f; // shelf gain rise and amount smoothing

    float midShelfDb = 0.0f, highShelfDb = 0.0f;
    float midAmount = 0.0f, highAmount = 0.0f;
    float midTarget = 0.0f, highTarget = 0.0f;
    float midFactor = 1.0f, highFactor = 1.0f;
    int shelfCountdown = 0;
    float airPower = 0.0f, airLevel = 0.0f;
    bool resetDone = true;
    double sampleRate = 48000.0;
    RunScratch scratch {};
};

} // namespace veltrane::dsp
