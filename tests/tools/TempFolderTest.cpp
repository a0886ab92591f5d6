#include "TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

// Folders made at the same moment (as by test processes side by side) are each
// new, created and private; each is gone with everything in it afterwards.
TEST (TempFolder, FoldersMadeTogetherAreDistinctAndRemoved)
{
    constexpr int count = 32;
    std::vector<std::unique_ptr<TempFolder>> folders (count);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([&folders, i] { folders[(size_t) i] = std::make_unique<TempFolder>(); });
        for (auto& t : threads)
            t.join();
    }

    std::set<juce::String> paths;
    for (const auto& folder : folders)
    {
        ASSERT_TRUE (folder->dir.isDirectory());
        EXPECT_TRUE (folder->fileNames().isEmpty()) << folder->dir.getFullPathName();
        paths.insert (folder->dir.getFullPathName());
    }
    EXPECT_EQ (paths.size(), (size_t) count);

    const auto first = folders[0]->dir;
    (*folders[0] / ".hidden").replaceWithText ("x");
    (*folders[0] / "sub").createDirectory();
    folders[0].reset();
    EXPECT_FALSE (first.exists());
}
