#include "dsp/AirVoices.h"

#include "dsp/BandFilter.h"

namespace veltrane::dsp::airvoices
{

namespace
{
constexpr float kVoiceDrive = 0.7f;
}

// Two loops, so each carries only a few recursions and successive samples
// overlap; the second reads the band-limited cores the first left in out.
void run (Bank& bank, const float* left, const float* right, const float* floor, Lanes* out, int n) noexcept
{
    Section v[kSections];
    for (int k = 0; k < kSections; ++k)
        v[k] = bank.sections[k];

    for (int i = 0; i < n; ++i)
    {
        const Lanes x = { left[i], left[i], right[i], right[i] };
        Lanes low;
        const Lanes band = svfStep<Tiny::rare> (x, v[0].a1, v[0].a2, v[0].a3, v[0].s1, v[0].s2, low);
        Lanes y = x - v[0].k * band - low;
        for (int k = 1; k <= 4; ++k)
        {
            svfStep<Tiny::rare> (y, v[k].a1, v[k].a2, v[k].a3, v[k].s1, v[k].s2, low);
            y = low;
        }
        out[i] = y;
    }

    Lanes envelope = bank.envelope;
    const Lanes cubicShare = bank.cubicShare, quadraticShare = bank.quadraticShare;
    for (int i = 0; i < n; ++i)
    {
        const Lanes y = out[i];
        envelope = follow (envelope, absOf (y), bank.attack, bank.release);

        // Normalised by the band's own level, so the polynomials see a steady range.
        const Lanes u = clampOf (kVoiceDrive * y / (splat (floor[i]) + envelope + 1e-6f), -1.0f, 1.0f);
        const Lanes chebyshev3 = 4.0f * u * u * u - 3.0f * u;
        const Lanes chebyshev2 = 2.0f * u * u - 1.0f;
        Lanes z = (cubicShare * chebyshev3 + quadraticShare * chebyshev2) * envelope;

        Lanes low;
        for (int k = 5; k <= 6; ++k)
        {
            const Lanes band = svfStep<Tiny::rare> (z, v[k].a1, v[k].a2, v[k].a3, v[k].s1, v[k].s2, low);
            z = z - v[k].k * band - low;
        }
        svfStep<Tiny::rare> (z, v[7].a1, v[7].a2, v[7].a3, v[7].s1, v[7].s2, low);
        out[i] = low;
    }
    bank.envelope = envelope;

    for (int k = 0; k < kSections; ++k)
        bank.sections[k] = v[k];
}

} // namespace veltrane::dsp::airvoices
