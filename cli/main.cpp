#include <string>
#include <vector>

#include "command_line.h"
#include "compare_command.h"
#include "console_output.h"
#include "csv_output.h"
#include "exit_status.h"
#include "input_files.h"
#include "json_output.h"
#include "manifest_command.h"
#include "program_arguments.h"
#include "records_command.h"
#include "report_command.h"

static const char kVersionText[] = "morvanik-cli " MORVANIK_VERSION "\n";

/* The commands that analyse the files named by FILE, FOLDER and --files-from. */
static int RunFilesCommand(const CliOptions &options)
{
    InputRequest request;
    request.arguments = ExpandWildcards(options.operands);
    request.lists = options.files_from;
    request.recursive = options.recursive;
    std::vector<std::string> files;
    int collected = CollectInputFiles(request, &files);
    if (collected == EXIT_USAGE)
        return collected;

    AnalysisSettings settings;
    settings.jobs = options.jobs;
    settings.progress = !options.quiet;
    int status;
    if (!options.manifest.empty())
        status = RunManifestCommand(files, options.manifest, options.content, OutputLineEnd());
    else if (options.json)
        status = RunJsonCommand(files, settings, MORVANIK_VERSION);
    else if (options.csv)
        status = RunCsvCommand(files, settings);
    else
        status = RunReportCommand(files, settings);
    return status != EXIT_ALL_ANALYSED ? status : collected;
}

static int RunCommand(const CliOptions &options)
{
    if (options.help) {
        WriteLfText(HelpText());
        return EXIT_ALL_ANALYSED;
    }
    if (options.version) {
        WriteLfText(kVersionText);
        return EXIT_ALL_ANALYSED;
    }
    if (!options.records.empty())
        return RunRecordsCommand(options.records, options.json, MORVANIK_VERSION);
    if (!options.check.empty())
        return RunCheckCommand(options.check, options.content, OutputLineEnd());
    if (!options.merge.empty())
        return RunMergeCommand(options.merge, options.output, OutputLineEnd());
    if (!options.compare.empty())
        return RunCompareCommand(options.compare[0], options.compare[1], options.content);
    return RunFilesCommand(options);
}

int main(int argc, char **argv)
{
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(ProgramArguments(argc, argv), &options, &error)) {
        WriteErrorLine("morvanik-cli: " + error + "\nmorvanik-cli --help lists the options.\n");
        return EXIT_USAGE;
    }
    StartOutput(options.line_end);
    return FinishOutput(RunCommand(options));
}
