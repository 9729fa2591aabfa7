#ifndef MORVANIK_CLI_COMMANDS_MANIFEST_COMMAND_H
#define MORVANIK_CLI_COMMANDS_MANIFEST_COMMAND_H

#include <string>
#include <vector>

#include "manifest/record.h"
#include "parallel/parallel_analysis.h"

/* --manifest: the files recorded in the manifest at request.path (RecordManifest), what
   the recording meets on standard error as it comes, then one line on standard output.
   Returns EXIT_ALL_ANALYSED, EXIT_SOME_FAILED (a file failed, was cut short or was
   refused; the others are recorded; or there was no file to record, and no manifest is
   written), or EXIT_NOT_ANALYSED when the manifest can't be written. */
int RunManifestCommand(const std::vector<std::string> &files, const ManifestRequest &request,
                       const AnalysisSettings &settings, const char *line_end);

/* --check: re-analyses every file the manifest lists, one line each, then a summary.
   EXIT_ALL_ANALYSED when every file is as recorded, EXIT_DIFFERENT when any is not or
   the manifest lists none, EXIT_NOT_ANALYSED when the manifest can't be read. */
int RunCheckCommand(const std::string &manifest_path, bool content, const AnalysisSettings &settings,
                    const char *line_end);

/* --merge: the manifests of shards joined into one at output, their paths made relative to
   its folder, which holds all of theirs. EXIT_ALL_ANALYSED, or EXIT_NOT_ANALYSED (a
   manifest unreadable, outside output's folder, or a file in two of them). */
int RunMergeCommand(const std::vector<std::string> &manifests, const std::string &output, const char *line_end);

#endif
