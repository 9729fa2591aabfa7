/*
 * Turns the command line into one command and that command's result into the exit status. main
 * parses the arguments into CliOptions, starts the output and hands RunCommand's status to
 * FinishOutput. RunCommand takes the first command whose option is set, in a fixed order, and
 * falls back to RunFilesCommand, which collects the input paths before it chooses between
 * manifest, JSON, CSV and report. Commands that take a request or settings see just what is copied
 * into them here, so a new option for one of these has to be carried over too.
 */
#include <memory>
#include <string>
#include <vector>

#include "options/command_line.h"
#include "commands/compare_command.h"
#include "data/zlib_prefetch.h"
#include "output/console_output.h"
#include "output/csv_output.h"
#include "commands/exit_status.h"
#include "platform/file_system.h"
#include "commands/folder_compare_command.h"
#include "commands/input_paths.h"
#include "output/json_output.h"
#include "commands/manifest_command.h"
#include "platform/program_arguments.h"
#include "output/progress_line.h"
#include "parallel/input_analysis.h"
#include "commands/records_command.h"
#include "commands/report_command.h"

static const char kVersionText[] = "morvanik-cli " MORVANIK_VERSION "\n";

// With quiet, progress stays as AnalysisSettings sets it up. The lambda captures nothing, so the
// settings don't depend on options staying alive.
static AnalysisSettings AnalysisSettingsOf(const CliOptions &options)
{
    AnalysisSettings settings;
    settings.jobs = options.jobs;
    if (!options.quiet)
        settings.progress = [](const std::vector<std::string> &files, int readings) {
            return std::unique_ptr<AnalysisProgress>(new ProgressLine(files, readings, true));
        };
    return settings;
}

/* Two folders are compared file by file; -r and --csv belong to that form alone. */
static int RunCompare(const CliOptions &options)
{
    const std::string &a = options.compare[0], &b = options.compare[1];
    if (IsFolder(a) && IsFolder(b)) {
        if (options.values_asked) {
            WriteErrorLine("morvanik-cli: --key, --tolerance, --max-differences, --differences and --html go "
                           "with --compare of two files, not of two folders.\n");
            return EXIT_USAGE;
        }
        FolderCompareRequest request;
        request.folder_a = a;
        request.folder_b = b;
        request.recursive = options.recursive;
        request.content = options.content;
        request.jobs = options.jobs;
        request.quiet = options.quiet;
        // CSV wins over JSON when both are set; text is the default.
        request.format = options.csv ? FOLDER_COMPARE_CSV : options.json ? FOLDER_COMPARE_JSON : FOLDER_COMPARE_TEXT;
        return RunFolderCompareCommand(request, MORVANIK_VERSION, OutputLineEnd());
    }
    // Reached when at least one side is no folder, and such a side is the one named: with a folder
    // as a and a file as b the message quotes b, with two files it quotes a.
    if (options.recursive || options.csv) {
        WriteErrorLine("morvanik-cli: -r and --csv go with --compare of two folders; \"" +
                       (IsFolder(a) ? b : a) + "\" is no folder.\n");
        return EXIT_USAGE;
    }
    /* The compare maps both files, which standard input can't be: refused by name. */
    if (IsStandardInput(a) || IsStandardInput(b)) {
        WriteErrorLine("morvanik-cli: --compare takes two files or two folders, not standard input (-): save it "
                       "to a file first.\n");
        return EXIT_USAGE;
    }
    /* Two files: the jobs are the threads that inflate zlib blocks. */
    SetZlibInflateThreads(options.jobs);
    CompareRequest request;
    request.content = options.content;
    request.values = options.values;
    request.differences = options.differences;
    request.json = options.json;
    request.html = options.html;
    request.version = MORVANIK_VERSION;
    return RunCompareCommand(a, b, request);
}

/* The commands that analyse the files named by FILE, FOLDER and --files-from. */
static int RunFilesCommand(const CliOptions &options)
{
    InputRequest request;
    request.arguments = ExpandWildcards(options.operands);
    request.lists = options.files_from;
    request.recursive = options.recursive;
    request.jobs = options.jobs;
    std::vector<std::string> files;
    std::vector<std::string> roots;
    // The roots are asked for only when a manifest is to be written. EXIT_USAGE ends the run, but
    // EXIT_SOME_FAILED does not: the files that were collected are still analysed.
    int collected = CollectInputFiles(request, &files, options.manifest.empty() ? NULL : &roots);
    if (collected == EXIT_USAGE)
        return collected;

    AnalysisSettings settings = AnalysisSettingsOf(options);
    int status;
    if (!options.manifest.empty())
        status = RunManifestCommand(files, ManifestRequest{options.manifest, options.content, roots, options.recursive},
                                    settings, OutputLineEnd());
    else if (options.json)
        status = RunJsonCommand(files, settings, MORVANIK_VERSION);
    else if (options.csv)
        status = RunCsvCommand(files, settings);
    else
        status = RunReportCommand(files, settings);
    // The command's own failure comes first, otherwise the status of the collecting stands: if a
    // folder couldn't be read but the files found were all analysed, the result is
    // EXIT_SOME_FAILED.
    return status != EXIT_ALL_ANALYSED ? status : collected;
}

/* A manifest is the record of a check: one typed for --check, or a shard run again,
   must not replace it unless asked to. */
static bool RefusesToReplace(const std::string &manifest, bool force)
{
    // An empty name means that no manifest is to be written. IsAbsent is also false when the path
    // can't be examined, so such a path is refused as well.
    if (force || manifest.empty() || IsAbsent(manifest.c_str()))
        return false;
    WriteErrorLine("morvanik-cli: the manifest " + manifest +
                   " exists already: give --force to replace it (--check checks the files against it).\n");
    return true;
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
        return RunCheckCommand(options.check, options.content, AnalysisSettingsOf(options), OutputLineEnd());
    // Asked before the commands that write, so that a refused run costs no analysis. With merge
    // the file at risk is output, otherwise the manifest; when neither is named, the empty name
    // passes.
    if (RefusesToReplace(options.merge.empty() ? options.manifest : options.output, options.force))
        return EXIT_USAGE;
    if (!options.merge.empty())
        return RunMergeCommand(options.merge, options.output, OutputLineEnd());
    if (!options.compare.empty())
        return RunCompare(options);
    return RunFilesCommand(options);
}

int main(int argc, char **argv)
{
    CliOptions options;
    std::string error;
    // Parsing has to come before StartOutput, which needs the line end chosen in the options; a
    // parse error therefore returns directly, without FinishOutput.
    if (!ParseCommandLine(ProgramArguments(argc, argv), &options, &error)) {
        WriteErrorLine("morvanik-cli: " + error + "\nmorvanik-cli --help lists the options.\n");
        return EXIT_USAGE;
    }
    StartOutput(options.line_end);
    return FinishOutput(RunCommand(options));
}
