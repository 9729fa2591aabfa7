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

/* The core's own report of the file at path (the file mapped, then FormatReport): the
   text the window would append. A test held against it shows that the tool prints the
   core's report, not that the report is right; CliReport.EveryLineOfAFixturesReport and
   the interop suite hold the report against expectations of their own. */
std::string CoresReport(const std::string &path);

/* Standard error without the warnings about data cut short, for the tests whose
   fixtures hold a few data bytes that don't make the cases they say. */
std::string WithoutDataWarnings(const std::string &err);

/* text with each CR LF as LF: what the tool writes on Linux for the window's text. */
std::string WithLf(const std::string &text);

#endif
