#include "UserFolderSandbox.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace veltrane::test
{

namespace
{
struct Sandbox
{
    std::string path;

    Sandbox()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "veltrane-tests-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort(); // never fall back to the real home folder
        path = pattern;
        // The music folder is looked up from HOME (~/.config/user-dirs.dirs, else ~/Music).
        setenv ("HOME", path.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        unsetenv ("XDG_MUSIC_DIR");
    }

    ~Sandbox()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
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
    return juce::File (sandbox().path);
}

} // namespace veltrane::test
