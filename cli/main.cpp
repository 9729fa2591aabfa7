#include <stdio.h>

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "report.h"
#include "sav_analysis.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

enum { EXIT_ALL_ANALYSED = 0, EXIT_SOME_FAILED = 1, EXIT_USAGE = 2 };

static void WritePiece(const char *text, void *context)
{
    fputs(text, (FILE *)context);
}

/* Report on standard output, or the message and the path on standard error. */
static bool ReportFile(const std::string &path)
{
    SavAnalysis analysis;
    int code = AnalyzeSavFile(path.c_str(), &analysis);
    if (code != SAV_OK) {
        fflush(stdout);
        fprintf(stderr, "%s: %s\n", SavResultMessage(code), path.c_str());
        return false;
    }
    FormatReport(&analysis, path.c_str(), WritePiece, stdout);
    return true;
}

int main(int argc, char **argv)
{
#ifdef _WIN32
    /* The report carries its own CR LF line ends; text mode would double the CRs. */
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    CLI::App app{"Checksums the header, dictionary and data of SPSS system files (.sav)\n"
                 "and prints one report per file.",
                 "morvanik-cli"};
    std::vector<std::string> files;
    app.add_option("FILE", files, "SPSS system files to analyse, in order")->required();
    app.set_version_flag("--version", "morvanik-cli " MORVANIK_VERSION);
    app.footer("Exit status: 0 when every file was analysed, 1 when any failed, 2 for a usage error.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        app.exit(e);
        return EXIT_USAGE;
    }

    int status = EXIT_ALL_ANALYSED;
    for (const std::string &path : files) {
        if (!ReportFile(path))
            status = EXIT_SOME_FAILED;
    }
    fflush(stdout);
    return status;
}
