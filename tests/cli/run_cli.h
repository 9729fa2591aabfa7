#ifndef MORVANIK_TESTS_CLI_RUN_CLI_H
#define MORVANIK_TESTS_CLI_RUN_CLI_H

#include <string>
#include <vector>

#include "cli_process.h"

/* What one run of morvanik-cli gave. status is -1 when it could not be run or did not exit. */
typedef ProcessRun CliRun;

/* Runs morvanik-cli with arguments, in directory (empty: the test's own). */
CliRun RunCli(const std::vector<std::string> &arguments, const std::string &directory = "");

/* A fresh directory of its own under the test's temporary directory; its physical path. */
std::string MakeTempDirectory(const std::string &name);

/* The report that the window would append for the file at path, all four pieces. */
std::string ExpectedReport(const std::string &path);

#endif
