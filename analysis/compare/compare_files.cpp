#include "compare/compare_files.h"

#include <stdint.h>

#include <future>
#include <system_error>

#include "compare/dictionary_verdict.h"
#include "compare/display_path.h"
#include "compare/region_lines.h"
#include "compare/values_verdict.h"
#include "data/values_source.h"
#include "dictionary/record_reader.h"

/* The definitions below the region lines, from the dictionaries the values sources
   read; compared only when the bytes leave the question open. */
static void CompareDefinitions(const ValuesSource sources[2], const char *line_end, std::string *text,
                               FileComparison *comparison)
{
    comparison->content_readable = true;
    comparison->definitions_equal = true;
    if (comparison->header_equal && comparison->dictionary_equal)
        return;
    const SavDictionary *dictionaries[2] = {&sources[0].dictionary, &sources[1].dictionary};
    DictionaryVerdict verdict;
    CompareDictionaries(dictionaries[0], dictionaries[1], &verdict);
    comparison->content_readable = verdict.readable;
    comparison->definitions_equal = verdict.content_equal;
    if (!verdict.differences.empty() || verdict.writer_differs || !verdict.readable || !comparison->dictionary_equal)
        AppendDictionaryVerdict(dictionaries[0], dictionaries[1], &verdict, line_end, text);
    if (verdict.writer_differs && !verdict.differences.empty())
        AppendNote(kDictionaryNote, line_end, text);
}

/* The analysis over the mapping the values source holds. */
static int AnalyzeRegions(const ValuesSource *source, SavAnalysis *analysis)
{
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_MAPPING;
    options.mapping = &source->file;
    return AnalyzeSav(&options, analysis);
}

/* work on a thread of its own, or here and now when no thread can be had. */
template <typename Work> static std::future<void> RunBeside(Work work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        work();
        return std::future<void>();
    }
}

void CompareSavFiles(const char *path_a, const char *path_b, const char *line_end, std::string *text,
                     FileComparison *comparison)
{
    ValuesOptions values;
    CompareSavFilesWith(path_a, path_b, &values, line_end, text, comparison);
}

void CompareSavFilesWith(const char *path_a, const char *path_b, const ValuesOptions *options, const char *line_end,
                         std::string *text, FileComparison *comparison)
{
    *comparison = FileComparison();
    const char *paths[2] = {path_a, path_b};
    /* One mapping of each file serves the regions and the values. The values are
       compared while the regions' CRCs run, each on threads of its own; when a file
       can't be analysed the values go unused. */
    ValuesSource sources[2];
    {
        /* Mapping a large file populates its page tables, which takes a while: both at once. */
        std::future<void> open_b =
            RunBeside([&] { comparison->result[1] = OpenValuesSource(paths[1], &sources[1]); });
        comparison->result[0] = OpenValuesSource(paths[0], &sources[0]);
        if (open_b.valid())
            open_b.get();
    }
    bool both_open = comparison->result[0] == SAV_OK && comparison->result[1] == SAV_OK;
    std::future<void> values;
    if (both_open)
        values = RunBeside([&] { CompareValuesWith(&sources[0], &sources[1], options, &comparison->values); });
    std::future<void> region_b;
    if (comparison->result[1] == SAV_OK)
        region_b = RunBeside([&] { comparison->result[1] = AnalyzeRegions(&sources[1], &comparison->analysis[1]); });
    if (comparison->result[0] == SAV_OK)
        comparison->result[0] = AnalyzeRegions(&sources[0], &comparison->analysis[0]);
    if (region_b.valid())
        region_b.get();
    if (values.valid())
        values.get();
    if (comparison->result[0] != SAV_OK || comparison->result[1] != SAV_OK) {
        for (int i = 0; i < 2; i++)
            CloseValuesSource(&sources[i]);
        return;
    }

    RegionPair regions[REGION_PAIR_COUNT];
    MakeRegionPairs(comparison->analysis, regions);
    comparison->header_equal = RegionsEqual(&regions[REGION_PAIR_HEADER]);
    comparison->dictionary_equal = RegionsEqual(&regions[REGION_PAIR_DICTIONARY]);
    comparison->data_equal = RegionsEqual(&regions[REGION_PAIR_DATA]);

    static const char *const kFileNames[2] = {"A  ", "B  "};
    for (int i = 0; i < 2; i++) {
        text->append(kFileNames[i]);
        text->append(DisplayPath(paths[i]));
        text->append(line_end);
    }
    for (int region = 0; region < REGION_PAIR_COUNT; region++)
        AppendRegionLine(&regions[region], line_end, text);
    CompareDefinitions(sources, line_end, text, comparison);
    AppendHeaderNote(&comparison->analysis[0].header, &comparison->analysis[1].header, line_end, text);

    AppendValuesVerdict(&comparison->values, line_end, text);
    std::future<void> close_b = RunBeside([&] { CloseValuesSource(&sources[1]); });
    CloseValuesSource(&sources[0]);
    if (close_b.valid())
        close_b.get();
    /* The content: the definitions, and the values whatever their storage. */
    comparison->content_readable = comparison->content_readable && comparison->values.compared;
    comparison->content_equal = comparison->definitions_equal && comparison->values.equal;
}
