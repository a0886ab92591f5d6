#include "ui/FolderOpener.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace veltrane::ui
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
// The openers that have not been waited for. An exited child stays a zombie
// until its parent waits for it, and the message thread must not block: so a
// timer looks (waitpid with WNOHANG, in ChildProcess::isRunning) while any is left.
class OpenerReaper final : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    ~OpenerReaper() override
    {
        stopTimer();
        reap();
        clearSingletonInstance();
    }

    void add (std::unique_ptr<juce::ChildProcess> opener)
    {
        running.push_back (std::move (opener));
        startTimer (intervalMs);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (OpenerReaper)

private:
    static constexpr int intervalMs = 200;

    void timerCallback() override
    {
        reap();
        if (running.empty())
            stopTimer();
    }

    void reap()
    {
        running.erase (std::remove_if (running.begin(), running.end(), [] (const auto& p) { return ! p->isRunning(); }),
                       running.end());
    }

    std::vector<std::unique_ptr<juce::ChildProcess>> running;
};

JUCE_IMPLEMENT_SINGLETON (OpenerReaper)
} // namespace
#endif

bool openInFileBrowser (const juce::File& folder)
{
#if JUCE_LINUX || JUCE_BSD
    // File::startAsProcess would hand the path to a shell inside quotes, where a
    // $, ` or " in a folder name is executed, and would never wait for it.
    auto opener = std::make_unique<juce::ChildProcess>();
    if (! opener->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
        return false;
    OpenerReaper::getInstance()->add (std::move (opener));
    return true;
#else
    return folder.startAsProcess(); // the system's own file-opening call, no shell
#endif
}

} // namespace veltrane::ui
