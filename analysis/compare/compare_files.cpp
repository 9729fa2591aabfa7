#include "compare/compare_files.h"

#include <stdint.h>
#include <string.h>

#include "compare/dictionary_verdict.h"
#include "compare/display_path.h"
#include "compare/region_lines.h"
#include "dictionary/record_reader.h"

static bool SameCreation(const SavHeaderFacts *a, const SavHeaderFacts *b)
{
    return memcmp(a->creation_date, b->creation_date, sizeof a->creation_date) == 0 &&
           memcmp(a->creation_time, b->creation_time, sizeof a->creation_time) == 0;
}

/* The definitions below the region lines; the dictionaries are read only when the
   bytes leave the question open. */
static void CompareDefinitions(const char *const paths[2], const char *line_end, std::string *text,
                               FileComparison *comparison)
{
    comparison->content_readable = true;
    comparison->definitions_equal = true;
    if (comparison->header_equal && comparison->dictionary_equal)
        return;
    SavDictionary dictionaries[2];
    for (int i = 0; i < 2; i++)
        if (ReadDictionaryFile(paths[i], &dictionaries[i]) != 0)
            dictionaries[i].stop = DICTIONARY_READ_FAULT;
    DictionaryVerdict verdict;
    CompareDictionaries(&dictionaries[0], &dictionaries[1], &verdict);
    comparison->content_readable = verdict.readable;
    comparison->definitions_equal = verdict.content_equal;
    if (!verdict.differences.empty() || verdict.writer_differs || !verdict.readable || !comparison->dictionary_equal)
        AppendDictionaryVerdict(&dictionaries[0], &dictionaries[1], &verdict, line_end, text);
    if (verdict.writer_differs && !verdict.differences.empty())
        AppendNote(kDictionaryNote, line_end, text);
}

void CompareSavFiles(const char *path_a, const char *path_b, const char *line_end, std::string *text,
                     FileComparison *comparison)
{
    *comparison = FileComparison();
    const char *paths[2] = {path_a, path_b};
    for (int i = 0; i < 2; i++)
        comparison->result[i] = AnalyzeSavFile(paths[i], &comparison->analysis[i]);
    if (comparison->result[0] != SAV_OK || comparison->result[1] != SAV_OK)
        return;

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
    CompareDefinitions(paths, line_end, text, comparison);
    if (!SameCreation(&comparison->analysis[0].header, &comparison->analysis[1].header))
        AppendNote(kHeaderNote, line_end, text);
    /* Until the values are compared, the data count as the same content only byte for byte. */
    comparison->content_equal = comparison->definitions_equal && comparison->data_equal;
}
