#include "TempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The processor needs JUCE initialised; the test thread becomes the message thread.
// HOME points at an empty temporary folder for the whole run, so that neither
// these tests nor the renderer they start ever read the real user's presets.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const TempFolder home;
    setenv ("HOME", home.dir.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_MUSIC_DIR");
    unsetenv ("XDG_CONFIG_HOME");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
