#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"

#include <gtest/gtest.h>

// The preset manager's own failure report is a real, asynchronous message box:
// it must come up without blocking the caller. It lives with the editor's tests
// because it puts a window on the display, which those tests take in turn.
TEST (SaveFailureBox, DefaultReportIsAnAsynchronousMessageBox)
{
    VeltraneProcessor processor; // keeps the default report
    EXPECT_FALSE (processor.getPresetManager().savePreset ("???"));

    auto* modal = juce::ModalComponentManager::getInstance();
    ASSERT_EQ (modal->getNumModalComponents(), 1);
    auto* box = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Save Preset");
    EXPECT_EQ (box->getNumButtons(), 1);

    modal->cancelAllModalComponents();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (modal->getNumModalComponents(), 0);
}
