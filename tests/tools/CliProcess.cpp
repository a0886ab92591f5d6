/*
 * Starts the renderer with its output led into a pipe, and later reads the pipe to its end and
 * turns the wait status into one exit code. The constructor does the spawning, finish() the
 * reading and waiting, and the destructor calls finish() if that has not happened yet. The child
 * id ties them together: it is positive only while there is a process left to wait for, and -1
 * after a failed spawn or a completed wait.
 */
#include "CliProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <vector>

extern char** environ;

CliProcess::CliProcess (const juce::StringArray& args, int stderrFd)
{
    int fds[2];
    if (pipe (fds) != 0)
        return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, stderrFd >= 0 ? stderrFd : fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, fds[0]);

    std::vector<std::string> storage { VELTRANE_RENDER_PATH };
    for (const auto& a : args)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete, since a push_back that reallocates would
    // move the strings.
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    if (posix_spawn (&child, VELTRANE_RENDER_PATH, &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy (&actions);
    // While this process held a write end, read() in finish() would never report the end of the
    // output.
    close (fds[1]);
    outputFd = fds[0];
}

CliProcess::~CliProcess()
{
    if (child > 0)
        finish();
    if (outputFd >= 0)
        close (outputFd);
}

CliProcess::Result CliProcess::finish()
{
    Result result;
    if (child <= 0)
        return result;

    juce::MemoryOutputStream collected;
    char chunk[4096];
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read (outputFd, chunk, sizeof (chunk))) > 0;)
        collected.write (chunk, (size_t) n);
    result.output = collected.toString();

    int status = 0;
    waitpid (child, &status, 0);
    child = -1;
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    return result;
}

bool CliProcess::waitUntilWritingInto (const juce::File& folder) const
{
    // /proc/PID/fd links to what the process holds open (an unnamed file shows
    // as "FOLDER/#INODE (deleted)"); fdinfo tells how: the input, in the same
    // folder, is open for reading only.
    const auto prefix = folder.getFullPathName().toStdString() + "/";
    const auto proc = "/proc/" + std::to_string (child);
    // 1000 tries 5 ms apart give about five seconds.
    for (int attempt = 0; attempt < 1000 && child > 0; ++attempt)
    {
        std::error_code error;
        for (std::filesystem::directory_iterator it (proc + "/fd", error), end; ! error && it != end; it.increment (error))
        {
            const auto target = std::filesystem::read_symlink (it->path(), error).string();
            if (error || target.rfind (prefix, 0) != 0)
                continue;
            const auto info = juce::File (juce::String (proc + "/fdinfo/") + it->path().filename().string()).loadFileAsString();
            const auto flags = info.fromFirstOccurrenceOf ("flags:", false, false).trim().upToFirstOccurrenceOf ("\n", false, false);
            // The flags are octal: a value such as 0100002 has access mode 2, O_RDWR, and counts
            // as open for writing.
            if (flags.containsOnly ("01234567") && flags.isNotEmpty()
                && (std::strtol (flags.toRawUTF8(), nullptr, 8) & O_ACCMODE) != O_RDONLY)
                return true;
        }
        juce::Thread::sleep (5);
    }
    return false;
}
