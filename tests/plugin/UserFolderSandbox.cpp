#include "UserFolderSandbox.h"

#include "tools/TempFolder.h"

#include <cstdlib>

namespace veltrane::test
{

namespace
{
struct Sandbox
{
    // Never the real home folder: makeUniqueTempFolder aborts when it cannot make one.
    TempFolder folder;

    Sandbox()
    {
        const auto path = folder.dir.getFullPathName();
        // The music folder is looked up from HOME (~/.config/user-dirs.dirs, else ~/Music).
        setenv ("HOME", path.toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", (path + "/.config").toRawUTF8(), 1);
        unsetenv ("XDG_MUSIC_DIR");
    }
};

Sandbox& sandbox()
{
    static Sandbox instance;
    return instance;
}

// Runs during static initialisation, before main() and any processor.
[[maybe_unused]] const bool installed = (sandbox(), true);
} // namespace

juce::File sandboxHome()
{
    return sandbox().folder.dir;
}

} // namespace veltrane::test
