#pragma once

#include <juce_events/juce_events.h>

namespace veltrane::lv2
{

// JUCE's process-wide needs inside a host that knows nothing of JUCE: the
// framework initialised, and a message thread for the processor's timers and
// asynchronous updates. Shared (juce::SharedResourcePointer) by every instance
// and editor; the last one to go shuts JUCE down again.
//
// While an editor is open its host drives the message loop from its own UI
// thread (ui:idleInterface): the editor's windows must live on that thread.
class JuceContext
{
public:
    JuceContext();
    ~JuceContext();

    // Called on the host's UI thread: the first editor stops our own thread and
    // makes the caller the message thread; the last one hands it back.
    void enterHostLoop();
    void leaveHostLoop();
    // Dispatches everything pending; the host's idle call.
    void dispatchPending();

    // Runs fn on the message thread and waits for it.
    void callOnMessageThread (std::function<void()> fn);

private:
    class MessageThread;

    juce::ScopedJuceInitialiser_GUI initialiser;
    std::unique_ptr<MessageThread> thread;
    int hostLoops = 0;

    JUCE_DECLARE_NON_COPYABLE (JuceContext)
};

} // namespace veltrane::lv2
