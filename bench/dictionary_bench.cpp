/*
 * The dictionary part of --compare, timed apart from the regions' CRCs and the values:
 * both dictionaries read from their files, compared, and the verdict's text made; and
 * the record reader alone on the first file, as --records runs it.
 *
 *     morvanik_dictionary_bench A B [RUNS]
 *
 * Prints the median and the slowest wall time of each over the runs.
 */
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "compare/dictionary_verdict.h"
#include "dictionary/record_reader.h"

namespace {

enum { DEFAULT_RUNS = 21, MAX_RUNS = 1001 };

typedef std::chrono::steady_clock Clock;

double Milliseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Print(const char *what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    printf("%-40s median %8.2f ms   slowest %8.2f ms\n", what, times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: morvanik_dictionary_bench A B [RUNS]\n");
        return 2;
    }
    int runs = argc > 3 ? atoi(argv[3]) : DEFAULT_RUNS;
    if (runs < 1 || runs > MAX_RUNS)
        runs = DEFAULT_RUNS;
    std::vector<double> read_times, compare_times;
    size_t variables = 0, differences = 0, text_size = 0;
    for (int run = 0; run < runs; run++) {
        Clock::time_point start = Clock::now();
        SavDictionary a;
        if (ReadDictionaryFile(argv[1], &a) != 0 || a.stop != DICTIONARY_COMPLETE) {
            fprintf(stderr, "%s: %s\n", argv[1], a.stop_reason.c_str());
            return 1;
        }
        read_times.push_back(Milliseconds(start));
        variables = a.variables.size();

        start = Clock::now();
        SavDictionary pair[2];
        ReadDictionaryFile(argv[1], &pair[0]);
        ReadDictionaryFile(argv[2], &pair[1]);
        DictionaryVerdict verdict;
        CompareDictionaries(&pair[0], &pair[1], &verdict);
        std::string text;
        AppendDictionaryVerdict(&pair[0], &pair[1], &verdict, "\n", &text);
        compare_times.push_back(Milliseconds(start));
        differences = verdict.differences.size();
        text_size = text.size();
    }
    printf("%zu variables, %zu differences, a verdict of %zu bytes, %d runs\n", variables, differences, text_size,
           runs);
    Print("record reader (one file)", read_times);
    Print("dictionary compare (read both, verdict)", compare_times);
    return 0;
}
