#include "dsp/AirVoices.h"

namespace veltrane::dsp::airvoices
{

namespace
{
constexpr float kVoiceDrive = 0.7f;
}

// The envelopes follow a sample behind the lowpasses, so the two recursions
// of one step overlap.
void runDetectors (Detectors& d, const float* left, const float* right, Lanes (*envelopes)[2], int n) noexcept
{
    if (n <= 0)
        return;
    const LaneMask filtered = { -1, 0, -1, -1 }; // lane 1 has no lowpass, so it reads the full band
    const Lanes pole = d.pole, feed = d.feed;
    Lanes low[2] = { d.low[0], d.low[1] };
    Lanes fast = d.fast, slow = d.slow;
    auto peakAt = [&] (int i) {
        Lanes peak {};
        for (int c = 0; c < 2; ++c)
        {
            const Lanes x = splat (c == 0 ? left[i] : right[i]);
            low[c] = (Lanes) ((LaneMask) flushTiny<Tiny::rare> (feed * x + pole * low[c]) & filtered);
            const Lanes v = absOf (x - low[c]);
            peak = pick (peak < v, v, peak);
        }
        return peak;
    };
    auto envelopesAt = [&] (int i, Lanes peak) {
        envelopes[i][0] = fast = follow (fast, peak, d.fastAttack, d.fastRelease);
        envelopes[i][1] = slow = follow (slow, peak, d.slowAttack, d.slowRelease);
    };
    Lanes peak = peakAt (0);
    for (int i = 1; i < n; ++i)
    {
        const Lanes next = peakAt (i);
        envelopesAt (i - 1, peak);
        peak = next;
    }
    envelopesAt (n - 1, peak);
    d.low[0] = low[0], d.low[1] = low[1];
    d.fast = fast, d.slow = slow;
}

// Four loops, so each carries only a few recursions and enough successive
// samples overlap; each reads what the one before left in out.
void run (Bank& bank, const ShelfRun& shelves, const float* left, const float* right, const float* floor, Lanes* out,
          int n) noexcept
{
    Section v[kSections];
    for (int k = 0; k < kSections; ++k)
        v[k] = bank.sections[k];
    Lanes s1[3], s2[3];
    for (int k = 0; k < 3; ++k)
        s1[k] = shelves.s1[k], s2[k] = shelves.s2[k];

    // The shelves beside the voices' first two sections: independent work
    // that fills the time their recursions wait.
    for (int i = 0; i < n; ++i)
    {
        const Shelf* set = shelves.sets + 3 * shelves.setOf[i];
        Lanes o = { left[i], right[i], 0.0f, 0.0f }, low, watched = nothingSeen();
        for (int k = 0; k < 3; ++k)
        {
            const Shelf& c = set[k];
            const Lanes band = svfStepWatched (o, c.a1, c.a2, c.a3, s1[k], s2[k], low, watched);
            o = c.m0 * o + c.m1 * band + c.m2 * low;
        }
        shelves.out[i] = o;

        const Lanes x = { left[i], left[i], right[i], right[i] };
        // The shelves' lanes 2 and 3 hold 0 throughout: flushing them changes nothing.
        Lanes smallest = pick (LaneMask { 0, 0, -1, -1 }, nothingSeen(), watched);
        const Lanes band = svfStepWatched (x, v[0].a1, v[0].a2, v[0].a3, v[0].s1, v[0].s2, low, smallest);
        svfStepWatched (x - v[0].k * band - low, v[1].a1, v[1].a2, v[1].a3, v[1].s1, v[1].s2, low, smallest);
        out[i] = low;
        if (anyTiny (smallest))
        {
            for (int k = 0; k < 3; ++k)
                flushMemories (s1[k], s2[k]);
            for (int k = 0; k <= 1; ++k)
                flushMemories (v[k].s1, v[k].s2);
        }
    }
    for (int k = 0; k < 3; ++k)
        shelves.s1[k] = s1[k], shelves.s2[k] = s2[k];

    for (int i = 0; i < n; ++i)
    {
        Lanes y = out[i], low, smallest = nothingSeen();
        for (int k = 2; k <= 4; ++k)
        {
            svfStepWatched (y, v[k].a1, v[k].a2, v[k].a3, v[k].s1, v[k].s2, low, smallest);
            y = low;
        }
        out[i] = y;
        if (anyTiny (smallest))
            for (int k = 2; k <= 4; ++k)
                flushMemories (v[k].s1, v[k].s2);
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
        out[i] = (cubicShare * chebyshev3 + quadraticShare * chebyshev2) * envelope;
    }

    for (int i = 0; i < n; ++i)
    {
        Lanes z = out[i], low, smallest = nothingSeen();
        for (int k = 5; k <= 6; ++k)
        {
            const Lanes band = svfStepWatched (z, v[k].a1, v[k].a2, v[k].a3, v[k].s1, v[k].s2, low, smallest);
            z = z - v[k].k * band - low;
        }
        svfStepWatched (z, v[7].a1, v[7].a2, v[7].a3, v[7].s1, v[7].s2, low, smallest);
        out[i] = low;
        if (anyTiny (smallest))
            for (int k = 5; k <= 7; ++k)
                flushMemories (v[k].s1, v[k].s2);
    }
    bank.envelope = envelope;

    for (int k = 0; k < kSections; ++k)
        bank.sections[k] = v[k];
}

} // namespace veltrane::dsp::airvoices
