/*
 * What the check of the data's end costs the plain report: the window's analysis of a
 * file beside the same analysis with the check running next to its CRCs, as
 * morvanik-cli FILE runs it, in turns so that both meet the same load.
 *
 *     morvanik_report_check_bench FILE... [--runs N]
 *
 * Prints, per file, the median wall time of each and their ratio.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "data/data_check.h"

namespace {

enum { DEFAULT_RUNS = 15, MAX_RUNS = 1001 };

typedef std::chrono::steady_clock Clock;

double Milliseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/* False when the file can't be analysed: a time of a failure measures nothing. */
bool TimeFile(const char *path, int runs)
{
    std::vector<double> plain, checked;
    bool cut_short = false;
    for (int run = 0; run < runs; run++) {
        SavAnalysis analysis;
        SavAnalysisOptions options = {};
        options.reading = SAV_READ_MAPPED;
        options.path = path;
        Clock::time_point start = Clock::now();
        int code = AnalyzeSav(&options, &analysis);
        plain.push_back(Milliseconds(start));
        DataCheck check;
        options.data_check = &check;
        start = Clock::now();
        int checked_code = AnalyzeSav(&options, &analysis);
        checked.push_back(Milliseconds(start));
        if (code != SAV_OK || checked_code != SAV_OK) {
            fprintf(stderr, "%s: %s\n", path, SavResultMessage(code != SAV_OK ? code : checked_code));
            return false;
        }
        cut_short = check.cut_short;
    }
    double without = Median(plain), with = Median(checked);
    printf("%s | %.1f | %.1f | %.3f%s\n", path, without, with, with / without, cut_short ? " (cut short)" : "");
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = DEFAULT_RUNS;
    std::vector<const char *> paths;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = atoi(argv[++i]);
        else
            paths.push_back(argv[i]);
    }
    if (paths.empty() || runs < 1 || runs > MAX_RUNS) {
        fprintf(stderr, "usage: morvanik_report_check_bench FILE... [--runs N]\n");
        return 2;
    }
    printf("file | report ms | report with the check ms | ratio (median of %d)\n", runs);
    printf("---|---:|---:|---:\n");
    bool all = true;
    for (const char *path : paths)
        all = TimeFile(path, runs) && all;
    return all ? 0 : 1;
}
