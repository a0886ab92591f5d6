#pragma once

// The LV2 bundle's Turtle files, written from the processor's own parameters
// and the factory preset table, so that the bundle never drifts from the code.

#include <juce_audio_processors/juce_audio_processors.h>

class VeltraneProcessor;

namespace veltrane::lv2
{

struct TurtleFiles
{
    juce::String manifest; // manifest.ttl: the plug-in, its editor and every preset
    juce::String plugin;   // Veltrane.ttl: ports, groups, metadata
    juce::String presets;  // presets.ttl: the factory presets and their banks
};

// `processor` is a fresh one: its values are the defaults the ports declare.
TurtleFiles writeTurtle (VeltraneProcessor& processor);

// Writes the three files into `bundle`; returns an empty string or a message.
juce::String writeTurtleFiles (VeltraneProcessor& processor, const juce::File& bundle);

// A number as Turtle reads it back to the same float: shortest exact digits, always with a point.
juce::String turtleNumber (float value);

} // namespace veltrane::lv2
