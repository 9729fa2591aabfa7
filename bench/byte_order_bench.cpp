/*
 * A file and its big-endian twin (the same file with every word and number swapped, as
 * SPSS on SunOS writes it), each read in memory as the report, --records and the values
 * compare read it: the analysis, the record reader, and the compare of the file's values
 * with themselves.
 *
 *     morvanik_byte_order_bench FILE.sav [RUNS]
 *
 * Prints the median wall time of each in both orders and their ratio, big-endian over
 * little-endian; the goal is at most 1.2. Nothing fails on a time.
 */
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "big_endian_fixture.h"
#include "data/values_compare.h"
#include "data/values_source.h"
#include "dictionary/record_reader.h"
#include "sav/sav_analysis.h"

namespace {

enum { DEFAULT_RUNS = 11, MAX_RUNS = 1001 };

typedef std::chrono::steady_clock Clock;

const double kGoalRatio = 1.2;

bool ReadWhole(const char *path, Bytes *bytes)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return false;
    unsigned char chunk[1 << 16];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    fclose(file);
    return !bytes->empty();
}

double Milliseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/* The three readings of one file; false when one of them fails. */
bool TimeOnce(const Bytes &file, double *analysis, double *records, double *values)
{
    Clock::time_point start = Clock::now();
    SavAnalysis report;
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_BYTES;
    options.bytes = file.data();
    options.size = file.size();
    if (AnalyzeSav(&options, &report) != SAV_OK)
        return false;
    *analysis = Milliseconds(start);

    start = Clock::now();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    if (dictionary.stop != DICTIONARY_COMPLETE)
        return false;
    *records = Milliseconds(start);

    start = Clock::now();
    ValuesSource a, b;
    OpenValuesBytes(file.data(), file.size(), &a);
    OpenValuesBytes(file.data(), file.size(), &b);
    ValuesComparison comparison;
    CompareValues(&a, &b, &comparison);
    CloseValuesSource(&a);
    CloseValuesSource(&b);
    *values = Milliseconds(start);
    return comparison.compared && comparison.equal;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: morvanik_byte_order_bench FILE.sav [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : DEFAULT_RUNS;
    if (runs < 1 || runs > MAX_RUNS)
        runs = DEFAULT_RUNS;
    Bytes little;
    if (!ReadWhole(argv[1], &little)) {
        fprintf(stderr, "%s: can't be read\n", argv[1]);
        return 1;
    }
    Bytes big = SwappedToBigEndian(little);
    if (big.size() != little.size()) {
        fprintf(stderr, "%s: can't be swapped (zlib data, or a dictionary the swap can't walk)\n", argv[1]);
        return 1;
    }
    const Bytes *files[2] = {&little, &big};
    std::vector<double> times[2][3];
    for (int run = 0; run < runs; run++) {
        for (int order = 0; order < 2; order++) {
            double t[3];
            if (!TimeOnce(*files[order], &t[0], &t[1], &t[2])) {
                fprintf(stderr, "%s: the %s file was not read whole\n", argv[1], order == 0 ? "little-endian" : "big-endian");
                return 1;
            }
            for (int k = 0; k < 3; k++)
                times[order][k].push_back(t[k]);
        }
    }
    const char *names[3] = {"report (analysis)", "--records (record reader)", "values compare"};
    printf("%s, %zu bytes, %d runs\n", argv[1], little.size(), runs);
    printf("%-28s %14s %14s %8s\n", "", "little-endian", "big-endian", "ratio");
    for (int k = 0; k < 3; k++) {
        double l = Median(times[0][k]), b = Median(times[1][k]);
        printf("%-28s %11.2f ms %11.2f ms %8.2f%s\n", names[k], l, b, b / l, b / l <= kGoalRatio ? "" : "  (over 1.2)");
    }
    return 0;
}
