#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "compare/dictionary_verdict.h"
#include "compare_command.h"
#include "exit_status.h"
#include "json_output.h"
#include "records_command.h"
#include "manifest_command.h"
#include "report_command.h"

/* What the options print and how to read it. */
static const char kHelpFooterBeforeCap[] =
    "Without options each FILE gets the report that the MORVANIK window shows, CR LF\n"
    "line ends included; a file that fails gets \"ERROR n  text: path\" on standard error.\n"
    "\n"
    "--compare prints one line each for header, dictionary and data: equal or differs,\n"
    "by CRC-32 and length (values of A, then B), with the offsets when the lengths differ.\n"
    "When the header or dictionary differ, it says what differs in the definitions:\n"
    "variables added, removed, renamed (same position, type and width, another name)\n"
    "and moved, matched by name without regard to case; per variable its type and\n"
    "width, label, missing values, print and write formats, value labels, display\n"
    "parameters and attributes; for the file its label, documents, encoding, weight,\n"
    "attributes, multiple response and variable sets. Texts are compared as decoded\n"
    "text, so a re-encoded file shows only its encoding. Not compared: the writer's\n"
    "identification (product name, release, extra product info; when nothing else\n"
    "differs one line says so), the creation date and time, the compression, the case\n"
    "count, and what a writer states at its default where another leaves it out (a role\n"
    "of input, an encoding record naming the code page already given, a measure of\n"
    "unknown, display parameters left out). At most ";
/* ... the cap on the differences listed goes between the two ... */
static const char kHelpFooterAfterCap[] =
    " differences are listed, then\n"
    "a count of the rest.\n"
    "\n"
    "--content makes --compare's exit status answer \"same variables, definitions and\n"
    "data, whatever the writer and the creation time?\": 0 yes, 1 no, 2 a file could not\n"
    "be read (its dictionary included). For now the data must be equal byte for byte.\n"
    "\n"
    "--records FILE lists the dictionary's records (offset, length, CRC-32, kind), the\n"
    "variables (position, name, type and width, label), where the records end beside\n"
    "where the termination scan of the report ends the dictionary, and why a walk\n"
    "stopped early. With --json the same as one document.\n"
    "\n"
    "--json writes one JSON document: {\"program\", \"version\", \"files\": [...]}, one object\n"
    "per file with argument, path, result, message and, on success, every field of the\n"
    "analysis (CRCs also as \"..._hex\" text). Header texts are bytes in no known encoding:\n"
    "each well-formed UTF-8 sequence is kept, every other byte b becomes the character\n"
    "U+00bb (its Latin-1 reading), and \"..._hex\" fields give the exact bytes. The output\n"
    "is ASCII: characters above U+007F are written as \\u escapes.\n"
    "\n"
    "Exit status: 0 when every file was analysed (with --compare: dictionary and data\n"
    "equal; with --records: every record read), 1 when any failed (with --compare:\n"
    "dictionary or data differ; with --records: the walk stopped), 2 for a usage error\n"
    "or, with --compare, a file that could not be analysed.";

#ifdef _WIN32
static const char kLineEnd[] = "\r\n";
#else
static const char kLineEnd[] = "\n";
#endif

int main(int argc, char **argv)
{
    CLI::App app{"Checksums the header, dictionary and data of SPSS system files (.sav).", "morvanik-cli"};
    std::vector<std::string> files;
    std::vector<std::string> compare;
    std::string records;
    bool json = false;
    std::string manifest, check, merge_output;
    std::vector<std::string> merge;
    bool content = false;
    CLI::Option *files_option = app.add_option("FILE", files, "SPSS system files to analyse, in order");
    CLI::Option *compare_option =
        app.add_option("--compare", compare, "Compare two files region by region")->expected(2)->type_name("A B");
    CLI::Option *json_option = app.add_flag("--json", json, "Write the analyses of the files as JSON");
    CLI::Option *records_option =
        app.add_option("--records", records, "List the dictionary's records and variables")->type_name("FILE");
    CLI::Option *content_option = app.add_flag(
        "--content", content,
        "With --compare: exit 0 only for the same variables, definitions and data; with --check: name files "
        "stored differently with the same content");
    CLI::Option *manifest_option =
        app.add_option("--manifest", manifest, "Record the files' checksums in a manifest")->type_name("MANIFEST");
    CLI::Option *check_option =
        app.add_option("--check", check, "Check the files a manifest lists against it")->type_name("MANIFEST");
    CLI::Option *merge_option =
        app.add_option("--merge", merge, "Join the manifests of shards into one (with -o)")->type_name("MANIFEST...");
    CLI::Option *output_option = app.add_option("-o", merge_output, "The merged manifest")->type_name("MANIFEST");
    merge_option->needs(output_option);
    output_option->needs(merge_option);
    check_option->excludes(files_option)->excludes(manifest_option)->excludes(merge_option);
    merge_option->excludes(files_option)->excludes(manifest_option);
    compare_option->excludes(manifest_option)->excludes(check_option)->excludes(merge_option);
    compare_option->excludes(files_option);
    compare_option->excludes(json_option);
    records_option->excludes(files_option);
    records_option->excludes(compare_option);
    app.set_version_flag("--version", "morvanik-cli " MORVANIK_VERSION);
    app.footer(kHelpFooterBeforeCap + std::to_string(VERDICT_LINE_CAP) + kHelpFooterAfterCap);
    try {
        app.parse(argc, argv);
        if (compare.empty() && files.empty() && records.empty() && check.empty() && merge.empty())
            throw CLI::RequiredError("FILE");
        if (content_option->count() > 0 && compare.empty() && check.empty())
            throw CLI::ValidationError("--content", "goes with --compare or --check");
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
    if (!check.empty())
        return RunCheckCommand(check, content, kLineEnd);
    if (!merge.empty())
        return RunMergeCommand(merge, merge_output, kLineEnd);
    if (!manifest.empty())
        return RunManifestCommand(files, manifest, kLineEnd);
    if (!compare.empty())
        return RunCompareCommand(compare[0], compare[1], content);
    if (json)
        return RunJsonCommand(files, MORVANIK_VERSION);
    return RunReportCommand(files);
}
