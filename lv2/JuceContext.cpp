/*
 * Gives JUCE one message thread at a time: its own while no editor is open, the host's UI thread
 * otherwise. The hostLoops count decides the handover, and the old thread is stopped before the
 * new one takes the role.
 */
#include "lv2/JuceContext.h"

namespace juce
{
// JUCE's own Linux message pump (juce_events); what MessageManager's dispatch loop runs.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace veltrane::lv2
{

class JuceContext::MessageThread : public juce::Thread
{
public:
    MessageThread() : juce::Thread ("Veltrane LV2 messages")
    {
        startThread();
        // Waits up to 10 seconds for run() to claim the message thread role.
        started.wait (10000);
    }

    ~MessageThread() override { stopThread (-1); }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        // An empty queue makes the loop pause for 1 ms instead of spinning.
        while (! threadShouldExit())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                wait (1);
    }

    juce::WaitableEvent started;
};

JuceContext::JuceContext() : thread (std::make_unique<MessageThread>())
{
}

JuceContext::~JuceContext()
{
    thread.reset();
    // The initialiser shuts JUCE down from here: make this the message thread.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void JuceContext::enterHostLoop()
{
    // Only the step from 0 to 1 switches threads; a second editor just raises the count.
    if (hostLoops++ == 0)
    {
        thread.reset();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }
}

void JuceContext::leaveHostLoop()
{
    if (--hostLoops == 0)
    {
        // Empties the queue here before the new thread takes over.
        dispatchPending();
        thread = std::make_unique<MessageThread>();
    }
}

void JuceContext::dispatchPending()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void JuceContext::callOnMessageThread (std::function<void()> fn)
{
    auto* messages = juce::MessageManager::getInstance();
    if (messages->isThisTheMessageThread())
    {
        fn();
        return;
    }
    // The call blocks until fn has run, so passing the address of a local is valid.
    messages->callFunctionOnMessageThread (
        [] (void* f) -> void* {
            (*static_cast<std::function<void()>*> (f))();
            return nullptr;
        },
        &fn);
}

} // namespace veltrane::lv2
