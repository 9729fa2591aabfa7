/*
 * Sends a file's failure or data warnings to standard error; WriteDataWarnings writes nothing when
 * there are no lines, yet still returns cut_short.
 */
#include "output/failure_message.h"

#include <string>

#include "data/data_check.h"
#include "output/console_output.h"
#include "parallel/file_report.h"

void WriteFailure(int code, const char *path)
{
    WriteErrorLine(FailureLine(code, path) + "\n");
}

bool WriteDataWarnings(const char *path, const DataCheck &check)
{
    std::string lines = DataWarningLines(path, check);
    if (!lines.empty())
        WriteErrorLine(lines);
    return check.cut_short;
}
