#include "dsp/HarmonicEq.h"

#include <algorithm>

// Placeholder engine: passes audio through unchanged until the real engine lands.
namespace veltrane::dsp
{

struct HarmonicEq::Impl
{
    HarmonicEqParams params;
    double sampleRate = 48000.0;
    bool prepared = false;
};

HarmonicEq::HarmonicEq() : impl(std::make_unique<Impl>()) {}
HarmonicEq::~HarmonicEq() = default;

void HarmonicEq::prepare(double sampleRate, int)
{
    impl->sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    impl->prepared = true;
}

void HarmonicEq::reset() {}
void HarmonicEq::setParams(const HarmonicEqParams& params) { impl->params = params; }
void HarmonicEq::process(float*, float*, int) {}

int HarmonicEq::getLatencySamples() const { return 0; }
int HarmonicEq::latencyForQuality(int) { return 0; }
int HarmonicEq::shapeOfBand(int band) { return band == 0 ? 0 : (band == 4 ? 2 : 1); }

float HarmonicEq::driveForMode(int mode)
{
    static constexpr float drives[] = { 2.3713737f, 3.9810717f, 6.6834393f };
    return drives[std::clamp(mode, 0, 2)];
}

float HarmonicEq::getBandLevel(int) const { return 0.0f; }
float HarmonicEq::getBandDistortion(int) const { return 0.0f; }
float HarmonicEq::getBandHarmonic(int, int) const { return 0.0f; }
float HarmonicEq::getBandEvenRatio(int) const { return 0.5f; }
float HarmonicEq::getBandThd(int) const { return 0.0f; }
float HarmonicEq::getOutputThd() const { return 0.0f; }
float HarmonicEq::getAirLevel() const { return 0.0f; }

} // namespace veltrane::dsp
