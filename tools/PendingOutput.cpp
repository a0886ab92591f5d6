#include "tools/PendingOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace veltrane::render
{

PendingOutput::PendingOutput (const juce::File& targetFile) : target (targetFile)
{
    const auto name = "." + target.getFileName() + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".part";
    temporary = target.getParentDirectory().getChildFile (name);
}

PendingOutput::~PendingOutput()
{
    if (! committed)
        temporary.deleteFile();
}

juce::String PendingOutput::commit()
{
    // rename() replaces the target atomically; readers see the old or the new file.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return juce::String ("cannot move the finished file to ") + target.getFullPathName() + ": " + juce::String (std::strerror (errno));
    committed = true;
    return {};
}

} // namespace veltrane::render
