#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "compare_command.h"
#include "exit_status.h"
#include "json_output.h"
#include "records_command.h"
#include "report_command.h"

/* What the options print and how to read it; the notes match those of --compare. */
static const char kHelpFooter[] =
    "Without options each FILE gets the report that the MORVANIK window shows, CR LF\n"
    "line ends included; a file that fails gets \"ERROR n  text: path\" on standard error.\n"
    "\n"
    "--compare prints one line each for header, dictionary and data: equal or differs,\n"
    "by CRC-32 and length (values of A, then B), with the offsets when the lengths differ.\n"
    "Note: the header holds the creation date and time, so two saves of the same data\n"
    "differ there; the dictionary holds the writer's version, so the same data saved by\n"
    "another program or release differ there.\n"
    "\n"
    "--json writes one JSON document: {\"program\", \"version\", \"files\": [...]}, one object\n"
    "per file with argument, path, result, message and, on success, every field of the\n"
    "analysis (CRCs also as \"..._hex\" text). Header texts are bytes in no known encoding:\n"
    "each well-formed UTF-8 sequence is kept, every other byte b becomes the character\n"
    "U+00bb (its Latin-1 reading), and \"..._hex\" fields give the exact bytes. The output\n"
    "is ASCII: characters above U+007F are written as \\u escapes.\n"
    "\n"
    "Exit status: 0 when every file was analysed (with --compare: dictionary and data\n"
    "equal), 1 when any failed (with --compare: dictionary or data differ), 2 for a usage\n"
    "error or, with --compare, a file that could not be analysed.";

int main(int argc, char **argv)
{
    CLI::App app{"Checksums the header, dictionary and data of SPSS system files (.sav).", "morvanik-cli"};
    std::vector<std::string> files;
    std::vector<std::string> compare;
    std::string records;
    bool json = false;
    CLI::Option *files_option = app.add_option("FILE", files, "SPSS system files to analyse, in order");
    CLI::Option *compare_option =
        app.add_option("--compare", compare, "Compare two files region by region")->expected(2)->type_name("A B");
    CLI::Option *json_option = app.add_flag("--json", json, "Write the analyses of the files as JSON");
    CLI::Option *records_option =
        app.add_option("--records", records, "List the dictionary's records and variables")->type_name("FILE");
    compare_option->excludes(files_option);
    compare_option->excludes(json_option);
    records_option->excludes(files_option);
    records_option->excludes(compare_option);
    app.set_version_flag("--version", "morvanik-cli " MORVANIK_VERSION);
    app.footer(kHelpFooter);
    try {
        app.parse(argc, argv);
        if (compare.empty() && files.empty() && records.empty())
            throw CLI::RequiredError("FILE");
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        app.exit(e);
        return EXIT_USAGE;
    }

    if (!records.empty())
        return RunRecordsCommand(records, json, MORVANIK_VERSION);
    if (!compare.empty())
        return RunCompareCommand(compare[0], compare[1]);
    if (json)
        return RunJsonCommand(files, MORVANIK_VERSION);
    return RunReportCommand(files);
}
