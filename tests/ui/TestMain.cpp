#include "tests/ui/UiHarness.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The editor's pieces need JUCE's GUI side; the test thread becomes the message
// thread. HOME points at a temporary folder for the whole binary, so no test ever
// reads or writes the real user's settings or presets.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    veltrane::test::TemporaryHome home;
    veltrane::test::prepareWindowSystem();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
