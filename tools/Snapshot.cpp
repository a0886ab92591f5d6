/*
 * Produces a picture of the editor after a stretch of signal has run through the processor, and
 * saves it as a PNG. drawEditorSnapshot prepares the processor at the signal's own rate, builds an
 * editor on it, and lets feed alternate audio blocks with animation ticks before painting into an
 * image. No clock is involved: time advances by samples processed. writePng is independent of this
 * and gives the file its final name once the whole image is written.
 */
#include "tools/Snapshot.h"

#include "plugin/PluginProcessor.h"
#include "tools/CheckedFileOutput.h"
#include "tools/PendingOutput.h"
#include "tools/SnapshotOptions.h"
#include "tools/SnapshotSignal.h"
#include "ui/PluginEditor.h"

#include <cmath>

namespace veltrane::snapshot
{
namespace
{
constexpr int blockSize = 512;
constexpr double tickSeconds = 0.033;

// Cuts blocks so that each tick falls on an exact sample. At 48000 Hz a tick is 1584 samples,
// processed as 512, 512, 512 and 48. Two seconds are 96000 samples, giving 60 ticks and 960
// samples after the last one. With zero seconds nothing is processed.
void feed (VeltraneProcessor& processor, veltrane::ui::MainView& view, SignalSource& signal, double seconds)
{
    const double rate = signal.getSampleRate();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto total = (juce::int64) std::llround (seconds * rate);
    const auto samplesPerTick = (juce::int64) std::llround (tickSeconds * rate);
    juce::int64 done = 0, nextTick = samplesPerTick;
    while (done < total)
    {
        const int n = (int) std::min<juce::int64> ({ blockSize, total - done, nextTick - done });
        signal.fill (buffer, n);
        // Refers to buffer's own memory, shortened to n samples, so processing overwrites the
        // signal in place and buffer must be refilled on each pass.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        processor.processBlock (block, midi);
        done += n;
        if (done == nextTick)
        {
            view.tick ((float) tickSeconds);
            nextTick += samplesPerTick;
        }
    }
}
} // namespace

juce::Image drawEditorSnapshot (VeltraneProcessor& processor, const SnapshotOptions& options, SignalSource& signal)
{
    processor.setRateAndBufferSizeDetails (signal.getSampleRate(), blockSize);
    processor.prepareToPlay (signal.getSampleRate(), blockSize);

    // The processor's scale is what an editor opens at; the display may still
    // limit the window, so the view is drawn at the asked scale directly.
    processor.uiScale.store (options.scale);
    VeltraneEditor editor (processor);
    auto& view = editor.getView();
    view.setOrbitCollapsed (options.orbitCollapsed);
    // Options count bands from 1, the view from 0.
    view.setSelectedBand (options.band - 1);

    feed (processor, view, signal, options.seconds);
    // One more step so that what the last block measured is on show.
    view.tick ((float) tickSeconds);

    const int width = juce::roundToInt (VeltraneEditor::designWidth * options.scale);
    const int height = juce::roundToInt (VeltraneEditor::designHeight * options.scale);
    // Recomputed from the rounded width so that the drawing spans the image exactly. Taking the
    // 1200-wide design, 0.777 gives 932 pixels and a scale of about 0.7767.
    const float scale = (float) width / VeltraneEditor::designWidth;
    view.uiScale = scale;
    view.header.setScale (scale);

    // The final argument clears the image, so anything the view leaves unpainted stays
    // transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    view.paintEntireComponent (g, true);

    processor.releaseResources();
    return image;
}

juce::String writePng (const juce::Image& image, const juce::File& file)
{
    if (file.isDirectory())
        return "the output is a folder: " + file.getFullPathName();
    if (! file.getParentDirectory().isDirectory())
        return "the output's folder does not exist: " + file.getParentDirectory().getFullPathName();

    render::PendingOutput pending (file);
    if (! pending.openedOk())
        return "cannot write " + file.getFullPathName() + ": " + pending.getError();
    render::CheckedFileOutput stream (pending.getDescriptor());
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return "cannot write " + file.getFullPathName();
    // Checked before commit because encoding can succeed while the writing of the last bytes
    // fails; returning here leaves the final name untouched.
    if (const auto error = stream.finish(); error.isNotEmpty())
        return "cannot write " + file.getFullPathName() + ": " + error;
    return pending.commit();
}

} // namespace veltrane::snapshot
