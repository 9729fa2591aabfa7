#ifndef MORVANIK_TESTS_CLI_PROCESS_H
#define MORVANIK_TESTS_CLI_PROCESS_H

#include <string>
#include <vector>

/* The outcome of one program run. status is the exit status, or -1 when the program
   couldn't be started, died of a signal, or was killed for running out of time. */
struct ProcessRun {
    int status = -1;
    bool timed_out = false;
    std::string out;
    std::string err;
};

/* Runs argv[0] with argv, its standard input empty, in directory (empty: this
   process's own), and kills it once it has run for seconds: a run that hangs fails
   its test instead of stalling the suite. */
ProcessRun RunProcess(const std::vector<std::string> &argv, int seconds, const std::string &directory = "");

/* The same for morvanik-cli with the given arguments. */
ProcessRun RunMorvanikCli(const std::vector<std::string> &arguments, int seconds,
                          const std::string &directory = "");

/* A fresh, empty directory of its own under the test's temporary directory. */
std::string MakeFreshDirectory(const std::string &name);

/* CR and LF made visible, for failure messages. */
std::string ShowLineEnds(const std::string &text);

#endif
