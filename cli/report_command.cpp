#include "report_command.h"

#include <stdio.h>

#include "exit_status.h"
#include "failure_message.h"
#include "report/report.h"
#include "sav/sav_analysis.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static void WritePiece(const char *text, void *context)
{
    fputs(text, (FILE *)context);
}

int RunReportCommand(const std::vector<std::string> &files)
{
#ifdef _WIN32
    /* The report carries its own CR LF line ends; text mode would double the CRs. */
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    int status = EXIT_ALL_ANALYSED;
    for (const std::string &path : files) {
        /* The report's first piece holds the path as the window's path buffer would, and
           a longer one would come out cut short: refuse it rather than misname the file. */
        if (path.size() >= REPORT_PATH_SIZE) {
            fflush(stdout);
            fprintf(stderr, "Path longer than %d characters: %s\n", REPORT_PATH_SIZE - 1, path.c_str());
            status = EXIT_SOME_FAILED;
            continue;
        }
        SavAnalysis analysis;
        int code = AnalyzeSavFile(path.c_str(), &analysis);
        if (code != SAV_OK) {
            WriteFailure(code, path.c_str());
            status = EXIT_SOME_FAILED;
            continue;
        }
        FormatReport(&analysis, path.c_str(), WritePiece, stdout);
    }
    fflush(stdout);
    return status;
}
