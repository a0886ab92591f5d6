#include "tools/PendingOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace veltrane::render
{

PendingOutput::PendingOutput (const juce::File& targetFile) : target (targetFile)
{
    // A generator of our own: the shared system one is not safe across render threads.
    juce::Random random;
    do
    {
        const auto name = "." + target.getFileName() + "." + juce::String::toHexString (random.nextInt64()) + ".part";
        temporary = target.getParentDirectory().getChildFile (name);
    } while (temporary.exists()); // a file output stream would append to it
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
