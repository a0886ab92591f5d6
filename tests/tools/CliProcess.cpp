#include "CliProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    if (posix_spawn (&child, VELTRANE_RENDER_PATH, &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy (&actions);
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
    for (ssize_t n; (n = read (outputFd, chunk, sizeof (chunk))) > 0;)
        collected.write (chunk, (size_t) n);
    result.output = collected.toString();

    int status = 0;
    waitpid (child, &status, 0);
    child = -1;
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    return result;
}
