#include "parallel/file_report.h"

#include "data/data_check.h"
#include "parallel/input_analysis.h"
#include "platform/file_system.h"
#include "report/report.h"

/* The pieces of one report: those that name the file, then the rest. */
struct ReportText {
    int path_pieces;
    int pieces;
    std::string *path_part;
    std::string *rest;
};

static void CollectPiece(const char *text, void *context)
{
    ReportText *report = (ReportText *)context;
    *(report->pieces++ < report->path_pieces ? report->path_part : report->rest) += text;
}

enum { REPORT_PATH_PIECES = 1, NAMED_REPORT_PATH_PIECES = 3 };

void MakeFileReport(const FileOutcome &outcome, std::string *path_part, std::string *rest)
{
    const std::string &path = *outcome.path;
    std::string shown = ShownPath(path);
    /* Made in the caller's strings, in the room the reports before took. */
    path_part->clear();
    rest->clear();
    ReportText made = {REPORT_PATH_PIECES, 0, path_part, rest};
    if (!IsStandardInput(path) && path.size() < REPORT_PATH_SIZE && shown.size() < FULL_PATH_SIZE) {
        FormatReport(&outcome.analysis, path.c_str(), CollectPiece, &made);
    } else {
        made.path_pieces = NAMED_REPORT_PATH_PIECES;
        FormatNamedReport(&outcome.analysis, shown.c_str(), CollectPiece, &made);
    }
}

std::string FailureLine(int code, const std::string &path)
{
    /* the window's text, and why where the system can tell: a pipe or a device is
       "not a SPSS file" to the window for want of a size */
    const char *why = code == SAV_ERROR_OPEN || code == SAV_ERROR_SIZE ? WhyNotReadable(path.c_str()) : NULL;
    if (code == SAV_ERROR_SIZE && why != kNotARegularFile)
        why = NULL;
    return std::string(SavResultMessage(code)) + ": " + path + (why != NULL ? std::string(": ") + why : "");
}

std::string DataWarningLines(const std::string &path, const DataCheck &check)
{
    std::string lines;
    if (check.cut_short)
        lines += "warning: " + path + ": cut short: " + check.missing + "\n";
    if (!check.extra.empty())
        lines += "warning: " + path + ": " + check.extra + "\n";
    return lines;
}

std::string FileReportNotes(const FileOutcome &outcome)
{
    if (outcome.code != SAV_OK)
        return FailureLine(outcome.code, *outcome.path) + "\n";
    return DataWarningLines(*outcome.path, outcome.data);
}
