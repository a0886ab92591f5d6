/*
 * Renders a list of jobs on worker threads while the calling thread makes the processors, starts
 * the workers and draws the bar. Each job has the slot of its own index in the progress and report
 * lists, so reports come back in job order whichever file finishes first. One mutex guards the
 * reports and the counts of running and finished jobs, while progress figures are read and written
 * outside it too. A Batch is good for one run, which moves its reports out.
 */
#include "tools/BatchRender.h"

#include "plugin/PluginProcessor.h"
#include "tools/AudioFiles.h"
#include "tools/ProgressBar.h"

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <sched.h>
#include <mutex>
#include <thread>

namespace veltrane::render
{
namespace
{
// Shorter inputs finish before a bar would be worth reading.
constexpr double progressMinimumSeconds = 5.0;

// Holds a reference to the caller's jobs, which must outlive the run. The progress and report
// lists get their full size here and are never resized, so workers can keep pointers into them. At
// least one job may run at a time; with a limit of zero none would start and the loop would not
// end.
class Batch
{
public:
    Batch (const std::vector<RenderJob>& j, int p, bool show)
        : jobs (j), parallel (std::max (1, p)), progress (j.size()), reports (j.size()), showProgress (show)
    {
    }

    // Fills the free places, sleeps until a worker finishes or 100 ms pass, and repeats until no
    // job is waiting or running. With five jobs and a limit of two, the third starts once one of
    // the first two is done.
    std::vector<RenderReport> run (const ProcessorFactory& makeProcessor)
    {
        if (showProgress)
            probeDurations();
        std::vector<std::thread> threads;
        ProgressBar bar;
        size_t next = 0;
        std::unique_lock lock (mutex);
        while (next < jobs.size() || running > 0)
        {
            while (running < parallel && next < jobs.size())
            {
                // After an interruption the jobs not yet started each get a report saying so,
                // while the loop still waits for those already running.
                if (cancelRequested().load())
                {
                    reports[next].error = "not rendered (interrupted): " + jobs[next].input.getFullPathName();
                    ++next;
                    continue;
                }
                // Making a processor may take a while, so workers can report meanwhile. Only this
                // thread advances next or raises running, so the conditions tested above still
                // hold once the lock is back.
                lock.unlock();
                juce::String error;
                auto processor = makeProcessor (error);
                lock.lock();
                if (processor == nullptr)
                {
                    progress[next].durationSeconds = 0.0;
                    reports[next++].error = error;
                    continue;
                }
                ++running;
                // The index is fixed here, on the calling thread, before next moves on. The lambda
                // owns the processor, keeping it alive while the worker uses it.
                threads.emplace_back ([this, index = next++, owned = std::shared_ptr<VeltraneProcessor> (std::move (processor))] { renderOne (*owned, index); });
            }
            // The timeout keeps the bar moving and interruptions noticed while long files render.
            // It also bounds the delay when a worker's notification came while the lock was
            // released and nobody was waiting.
            finished.wait_for (lock, std::chrono::milliseconds (100));
            // Once interrupted the bar only goes away: stopped files are not done.
            if (showProgress && ! cancelRequested().load() && longestInput() > progressMinimumSeconds)
                bar.show (overallFraction (progress),
                          jobs.size() == 1 ? jobs[0].input.getFileName()
                                           : juce::String (done) + " of " + juce::String (jobs.size()) + " files");
        }
        lock.unlock();
        bar.clear();
        for (auto& thread : threads)
            thread.join();
        return std::move (reports);
    }

private:
    void renderOne (VeltraneProcessor& processor, size_t index)
    {
        // Runs without the lock, or files would render one after another. The report is stored and
        // running lowered under one lock, so the loop cannot end with a report still to come.
        auto report = renderFile (processor, jobs[index], &progress[index]);
        const std::lock_guard guard (mutex);
        // A file that failed drops out of the bar rather than counting as done.
        if (report.ok())
            progress[index].fraction = 1.0;
        else
            progress[index].durationSeconds = 0.0;
        reports[index] = std::move (report);
        --running;
        ++done;
        finished.notify_one();
    }

    double longestInput() const
    {
        double longest = 0.0;
        for (const auto& p : progress)
            longest = std::max (longest, p.durationSeconds.load());
        return longest;
    }

    // The bar weighs files by their length, so it is known from the start.
    void probeDurations()
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        for (size_t i = 0; i < jobs.size(); ++i)
            progress[i].durationSeconds = probeDuration (formats, jobs[i].input);
    }

    const std::vector<RenderJob>& jobs;
    const int parallel;
    std::vector<RenderProgress> progress;
    std::vector<RenderReport> reports;
    const bool showProgress;
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    int done = 0;
};
} // namespace

// A 60 s file half done and a finished 30 s file give (30 + 30) / 90, about 0.67. With no known
// length the result is 0 instead of a division by zero.
double overallFraction (const std::vector<RenderProgress>& progress)
{
    double audio = 0.0, rendered = 0.0;
    for (const auto& p : progress)
    {
        const double seconds = p.durationSeconds.load();
        audio += seconds;
        rendered += seconds * p.fraction.load();
    }
    return audio > 0.0 ? rendered / audio : 0.0;
}

int usableCores()
{
    // The set grows until it holds every CPU the kernel knows of.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2)
    {
        const auto bytes = CPU_ALLOC_SIZE (cpus);
        const std::unique_ptr<cpu_set_t, void (*) (cpu_set_t*)> set (CPU_ALLOC (cpus), [] (cpu_set_t* s) { CPU_FREE (s); });
        if (set == nullptr)
            break;
        if (sched_getaffinity (0, bytes, set.get()) == 0)
            return std::max (1, CPU_COUNT_S (bytes, set.get()));
        if (errno != EINVAL)
            break;
    }
    return (int) std::max (1u, std::thread::hardware_concurrency());
}

std::vector<RenderReport> renderAll (const std::vector<RenderJob>& jobs, int parallel, const ProcessorFactory& makeProcessor,
                                     bool showProgress)
{
    if (jobs.empty())
        return {};
    return Batch (jobs, parallel, showProgress).run (makeProcessor);
}

} // namespace veltrane::render
