#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor that writes the app's saved state needs JUCE initialised.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
