#ifndef MORVANIK_TESTS_CLI_RUN_CLI_H
#define MORVANIK_TESTS_CLI_RUN_CLI_H

#include <string>
#include <vector>

/* What one run of morvanik-cli gave. status is -1 when it could not be run or did not exit. */
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

/* Runs morvanik-cli with arguments, in directory (empty: the test's own). */
CliRun RunCli(const std::vector<std::string> &arguments, const std::string &directory = "");

/* A fresh directory of its own under the test's temporary directory; its physical path. */
std::string MakeTempDirectory(const std::string &name);

/* The report that the window would append for the file at path, all four pieces. */
std::string ExpectedReport(const std::string &path);

/* The text with CR and LF made visible, for failure messages. */
std::string Visible(const std::string &text);

#endif
