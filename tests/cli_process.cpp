/*
 * Runs a program as a child process and collects its two output streams through pipes. The parent
 * forks, polls both pipes until each has closed or the time is up, then reaps the child and keeps
 * its exit status. Two more helpers make a directory for a test and show line ends.
 */
#include "cli_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

enum { CHUNK_SIZE = 4096, POLL_MILLISECONDS = 100, EXEC_FAILED = 127 };

// Does one read after poll has reported the stream. End of file or an error closes it and sets it
// to -1, which is what ends the loop in RunProcess; EINTR leaves it open for the next round.
static void ReadAvailable(int *fd, std::string *into)
{
    char chunk[CHUNK_SIZE];
    ssize_t got = read(*fd, chunk, sizeof chunk);
    if (got > 0) {
        into->append(chunk, (size_t)got);
    } else if (got == 0 || errno != EINTR) {
        close(*fd);
        *fd = -1;
    }
}

// Runs in the forked child and doesn't return. It leaves by _exit, so the exit handlers and stdio
// buffers copied from the test process are not run or flushed a second time.
static void RunChild(const std::vector<std::string> &argv, const std::string &directory, int out, int err)
{
    if (!directory.empty() && chdir(directory.c_str()) != 0)
        _exit(EXEC_FAILED);
    int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0)
        dup2(nothing, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(NULL);
    execv(args[0], args.data());
    _exit(EXEC_FAILED);
}

ProcessRun RunProcess(const std::vector<std::string> &argv, int seconds, const std::string &directory)
{
    ProcessRun run;
    int out[2];
    int err[2];
    if (argv.empty() || pipe(out) != 0)
        return run;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    /* Buffered output would otherwise be written twice, once by the child. */
    fflush(NULL);
    pid_t child = fork();
    if (child == 0)
        RunChild(argv, directory, out[1], err[1]);
    // The parent must drop its write ends: while it held them, the pipes would never report end of
    // file.
    close(out[1]);
    close(err[1]);
    if (child < 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }

    time_t deadline = time(NULL) + seconds;
    int fds[2] = {out[0], err[0]};
    while (fds[0] >= 0 || fds[1] >= 0) {
        // Whole seconds: with a limit of 120 and a start at 1000, the kill comes once the clock
        // reads 1121.
        if (time(NULL) > deadline) {
            run.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        struct pollfd watch[2];
        for (int i = 0; i < 2; i++) {
            // poll passes over a negative descriptor, so a stream already closed can keep its
            // slot.
            watch[i].fd = fds[i];
            watch[i].events = POLLIN;
            watch[i].revents = 0;
        }
        if (poll(watch, 2, POLL_MILLISECONDS) <= 0)
            continue;
        for (int i = 0; i < 2; i++) {
            // POLLHUP can come without POLLIN, and only a read that returns 0 closes the stream.
            if (fds[i] >= 0 && (watch[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                ReadAvailable(&fds[i], i == 0 ? &run.out : &run.err);
        }
    }
    for (int i = 0; i < 2; i++) {
        if (fds[i] >= 0)
            close(fds[i]);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!run.timed_out && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

ProcessRun RunMorvanikCli(const std::vector<std::string> &arguments, int seconds, const std::string &directory)
{
    std::vector<std::string> argv(1, MORVANIK_CLI_PATH);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, seconds, directory);
}

// The process id keeps test programs running at once apart; the removal clears what an earlier
// call with the same name left.
std::string MakeFreshDirectory(const std::string &name)
{
    std::string path = testing::TempDir() + "morvanik_hardening_" + name + "_" + std::to_string(getpid());
    std::string remove = "rm -rf '" + path + "'";
    if (system(remove.c_str()) != 0)
        ADD_FAILURE() << "could not clear " << path;
    if (mkdir(path.c_str(), 0755) != 0)
        ADD_FAILURE() << "could not create " << path;
    return path;
}

std::string ShowLineEnds(const std::string &text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n\n";
        else
            shown += c;
    }
    return shown;
}
