#pragma once

// "Air" for the top octaves of the summed output: two dynamic high shelves
// (mid air around 3 kHz, high air around 10 kHz, plus a gentle cut at 18 kHz)
// and two exciter voices that synthesise 2nd and 3rd harmonics of an upper
// band. Both back off when the signal is already bright or transient.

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

    // State-variable filter section in the trapezoidal form.
    struct FilterSection
    {
        float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        void tune(float cutoffHz, float damping, float sampleRate);
        void clear() noexcept { s1 = s2 = 0.0f; }
        float lowpass(float x) noexcept;
        float highpass(float x) noexcept;
    };

    // One exciter voice: band-limit, normalise by its envelope, shape with
    // Chebyshev polynomials, band-limit the result again.
    struct Sheen
    {
        static constexpr int kSections = 8;

        FilterSection sections[kSections];
        float envelope = 0.0f;
        float cubicShare = 0.0f;

        void set(double sampleRate, const SheenTuning& tuning);
        void clear() noexcept;
        float process(float x, float drive, float floor, float attack, float release) noexcept;
    };

    AirExciter();

    void prepare(double sampleRate);
    void reset();

    // Amounts 0..1; each target is 1 - (1 - a)^2, so half the control gives 0.75.
    void setAmounts(float mid, float high) noexcept;

    // Recomputes the three shelves for the mid and high gains in dB.
    void updateShelves(float midDb, float highDb) noexcept;

    // In place. Leaves the audio untouched while both amounts are 0.
    void process(float* left, float* right, int numSamples) noexcept;

    // RMS of the signal the exciter adds (output minus input).
    float getAirLevel() const noexcept { return airLevel; }

    float getMidTarget() const noexcept { return midTarget; }
    float getHighTarget() const noexcept { return highTarget; }
    float getMidShelfDb() const noexcept { return midShelfDb; }
    float getHighShelfDb() const noexcept { return highShelfDb; }
    float getMidFactor() const noexcept { return midFactor; }
    float getHighFactor() const noexcept { return highFactor; }

private:
    // A state-variable high shelf's shared coefficients.
    struct ShelfCoefs
    {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    };

    struct ShelfState
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    // Envelope follower pair with shared attack and release coefficients.
    struct EnvelopePair
    {
        float first = 0.0f, second = 0.0f;
    };

    struct Channel
    {
        ShelfState shelves[3];
        Sheen midVoice, highVoice;
        float lp4500 = 0.0f, lp2500 = 0.0f, lp7000 = 0.0f;
    };

    static float shelf(const ShelfCoefs& c, ShelfState& st, float x) noexcept;
    void computeShelf(ShelfCoefs& c, float cutoffHz, float damping, float gainDb) const noexcept;

    Channel channels[2];
    ShelfCoefs shelfCoefs[3];
    float pole4500 = 0.0f, pole2500 = 0.0f, pole7000 = 0.0f;

    // Envelope coefficients.
    float fastAttack = 0.0f, fastRelease = 0.0f;
    float slowAttack = 0.0f, slowRelease = 0.0f;
    float voiceAttack = 0.0f, voiceRelease = 0.0f;
    float airPowerCoef = 0.0f;
    float smoothCoef = 0.0f; // shelf gain rise and amount smoothing

    EnvelopePair bandFast, bandSlow; // (below 2500 Hz removed, below 7000 Hz removed)
    EnvelopePair detector;           // fast envelopes of (above 4500 Hz, full band)

    float midShelfDb = 0.0f, highShelfDb = 0.0f;
    float midAmount = 0.0f, highAmount = 0.0f;
    float midTarget = 0.0f, highTarget = 0.0f;
    float midFactor = 1.0f, highFactor = 1.0f;
    int shelfCountdown = 0;
    float airPower = 0.0f, airLevel = 0.0f;
    bool resetDone = true;
    double sampleRate = 48000.0;
};

} // namespace veltrane::dsp
