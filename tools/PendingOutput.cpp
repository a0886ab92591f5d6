#include "tools/PendingOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace veltrane::render
{
namespace
{
const std::string partSuffix = ".part";

const std::string& hostName()
{
    static const std::string name = [] {
        char buffer[256] = {};
        if (gethostname (buffer, sizeof (buffer) - 1) != 0 || buffer[0] == 0)
            return std::string ("localhost");
        return std::string (buffer);
    }();
    return name;
}

juce::File namedTemporaryFor (const juce::File& target)
{
    const auto name = "." + target.getFileName() + "." + juce::String ((int) getpid()) + "@"
                      + juce::String::fromUTF8 (hostName().c_str()) + juce::String (partSuffix.c_str());
    return target.getParentDirectory().getChildFile (name);
}

// ".NAME.PID@HOST.part" left by a process of this machine that no longer runs.
bool isStale (const std::string& name)
{
    if (name.size() <= 1 + partSuffix.size() || name[0] != '.'
        || name.compare (name.size() - partSuffix.size(), partSuffix.size(), partSuffix) != 0)
        return false;
    const auto core = name.substr (1, name.size() - 1 - partSuffix.size());
    const auto at = core.rfind ('@');
    if (at == std::string::npos || at == 0 || core.substr (at + 1) != hostName())
        return false;
    const auto dot = core.rfind ('.', at - 1);
    if (dot == std::string::npos || dot == 0 || dot + 1 >= at)
        return false;
    const auto digits = core.substr (dot + 1, at - dot - 1);
    if (digits.size() > 9 || ! std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto pid = (pid_t) std::stol (digits);
    // Our own process id on an old file means an earlier process had it: that
    // file is replaced when this process creates its own under the same name.
    return pid > 0 && pid != getpid() && ::kill (pid, 0) != 0 && errno == ESRCH;
}

// Once per folder and process: the folder is looked through the first time a
// render writes into it.
void removeStaleTemporaries (const juce::File& folder)
{
    static std::mutex mutex;
    static std::set<juce::String> done;
    {
        const std::lock_guard guard (mutex);
        if (! done.insert (folder.getFullPathName()).second)
            return;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it (folder.getFullPathName().toStdString(), error), end; ! error && it != end;
         it.increment (error))
        if (isStale (it->path().filename().string()))
            std::filesystem::remove (it->path(), error);
}

juce::String systemError (int error)
{
    return juce::String (std::strerror (error));
}
} // namespace

PendingOutput::PendingOutput (const juce::File& targetFile) : target (targetFile)
{
    removeStaleTemporaries (target.getParentDirectory());
    if (! openUnnamed())
        openNamed();
}

PendingOutput::~PendingOutput()
{
    if (fd >= 0)
        ::close (fd);
    if (! committed && ! unnamed && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

bool PendingOutput::openUnnamed()
{
#ifdef O_TMPFILE
    if (std::getenv (namedOnlyVariable) != nullptr)
        return false;
    fd = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
    {
        unnamed = true;
        return true;
    }
    // The filesystem (or an old kernel) has no unnamed files; any other failure
    // would stop a named file as well.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        return false;
    error = systemError (errno);
    return true;
#else
    return false;
#endif
}

void PendingOutput::openNamed()
{
    temporary = namedTemporaryFor (target);
    const auto path = temporary.getFullPathName().toRawUTF8();
    fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink (path) == 0) // an earlier process with our id left it
        fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        error = systemError (errno);
        temporary = juce::File();
    }
}

int PendingOutput::linkInto (const juce::File& name) const
{
    // Linking an unnamed file needs its /proc entry, or the privilege of AT_EMPTY_PATH.
    char self[64];
    std::snprintf (self, sizeof (self), "/proc/self/fd/%d", fd);
    const auto path = name.getFullPathName().toRawUTF8();
    if (::linkat (AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int first = errno;
    if (first != EEXIST && ::linkat (fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0)
        return 0;
    return first;
}

juce::String PendingOutput::commit()
{
    const auto failed = [this] (const juce::String& reason) {
        return "cannot move the finished file to " + target.getFullPathName() + ": " + reason;
    };
    if (fd < 0)
        return failed (error);

    if (unnamed)
    {
        int problem = linkInto (target);
        if (problem == EEXIST)
        {
            // Replacing: named beside the target first, then renamed over it in one step.
            const auto named = namedTemporaryFor (target);
            ::unlink (named.getFullPathName().toRawUTF8());
            problem = linkInto (named);
            if (problem == 0 && std::rename (named.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            {
                problem = errno;
                ::unlink (named.getFullPathName().toRawUTF8());
            }
        }
        if (problem != 0)
            return failed (systemError (problem));
        ::close (fd); // the data is on disk already (the writer synced it)
        fd = -1;
        committed = true;
        return {};
    }

    // A network disk may report only at close that the data did not fit.
    const int closed = ::close (fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return "cannot finish writing " + target.getFullPathName() + ": " + systemError (errno);
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return failed (systemError (errno));
    committed = true;
    return {};
}

} // namespace veltrane::render
