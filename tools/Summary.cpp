/*
 * Turns render results into text for people to read. Nothing here prints or keeps state: each
 * function builds a string, and describeReport calls formatDbfs for both of its peaks.
 */
#include "tools/Summary.h"

#include <cmath>

namespace veltrane::render
{

juce::String formatDbfs (float linearPeak)
{
    // Written as a negated comparison so that NaN also takes this branch, along with zero and
    // negative peaks.
    if (! (linearPeak > 0.0f))
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 ((double) linearPeak), 2) + " dBFS";
}

juce::String describeReport (const RenderJob& job, const RenderReport& report)
{
    return job.output.getFileName() + ": " + juce::String (report.durationSeconds, 2) + " s "
           + (report.channels == 1 ? "mono" : "stereo") + " at " + juce::String (report.sampleRate, 0) + " Hz"
           + ", peak in " + formatDbfs (report.inputPeak) + ", out " + formatDbfs (report.outputPeak)
           + ", output THD " + juce::String (report.outputThd, 2) + " %"
           + ", " + juce::String (report.realTimeFactor(), 1) + "x real time";
}

juce::String describeBatch (const std::vector<RenderReport>& reports, double wallSeconds)
{
    int rendered = 0;
    double audio = 0.0;
    for (const auto& r : reports)
    {
        // A failed file adds to the total but not to the audio: two 30 s successes among three
        // reports in 4 s give "2 of 3" and 15.0x.
        if (r.ok())
        {
            ++rendered;
            audio += r.durationSeconds;
        }
    }
    auto text = juce::String (rendered) + " of " + juce::String ((int) reports.size()) + " files rendered, "
                + juce::String (audio, 2) + " s of audio in " + juce::String (wallSeconds, 2) + " s";
    if (wallSeconds > 0.0)
        text << " (" << juce::String (audio / wallSeconds, 1) << "x real time)";
    return text;
}

} // namespace veltrane::render
