// The processor's update on the message thread: takes in a state restored on
// another thread and reports latency changes to the host.

#include "plugin/ProcessorImpl.h"

using Impl = VeltraneProcessor::Impl;

void Impl::handleAsyncUpdate()
{
    juce::ValueTree tree;
    {
        const juce::ScopedLock lock (stateLock);
        tree = pendingState;
    }
    if (tree.isValid())
    {
        adoptRestoredTree (tree);
        // Pending until adopted: a save in between takes the preset name from
        // here, never from the live tree that does not hold it yet.
        const juce::ScopedLock lock (stateLock);
        if (pendingState == tree)
            pendingState = {};
    }
    processor.setLatencySamples (latencySamples.load());
}
