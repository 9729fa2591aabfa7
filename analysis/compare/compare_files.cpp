#include "compare/compare_files.h"

#include <stdint.h>
#include <stdio.h>

#include "compare/display_path.h"
#include "compare/region_lines.h"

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
    if (!comparison->header_equal)
        AppendNote(kHeaderNote, line_end, text);
    if (!comparison->dictionary_equal)
        AppendNote(kDictionaryNote, line_end, text);
}
