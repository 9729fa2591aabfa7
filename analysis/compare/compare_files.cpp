#include "compare/compare_files.h"

#include <stdint.h>

#include <atomic>
#include <chrono>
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
static int AnalyzeRegions(const ValuesSource *source, const SavProgress *progress, SavAnalysis *analysis)
{
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_MAPPING;
    options.mapping = &source->file;
    options.progress = progress;
    return AnalyzeSav(&options, analysis);
}

/* How often the caller hears how far the compare has come while it waits for B's CRCs
   and the values. */
static const int kTellMilliseconds = 100;

/*
 * How far a compare has come: each file has passed what both its CRCs and the values have,
 * the values' bytes where their reading has come to by position, by key reckoned from the
 * cases read of the cases the file says it holds (a file that doesn't say counts by its
 * CRCs alone). The caller is told from the calling thread alone; B's CRCs, on a thread of
 * their own, only store.
 */
struct CompareTelling {
    const SavProgress *progress = NULL;   /* the caller's */
    const ValuesSource *sources[2] = {NULL, NULL};
    std::atomic<uint64_t> crc[2] = {{0}, {0}};
    std::atomic<bool> values_ended{false};
    ValuesProgress values;
    bool stopped = false;
    SavProgress told[2] = {{NULL, NULL}, {NULL, NULL}};   /* each file's CRCs tell it here */
};

static uint64_t PassedOf(const CompareTelling *telling, int i)
{
    const DataLayout &layout = telling->sources[i]->layout;
    uint64_t size = telling->sources[i]->file.size;
    uint64_t crc = telling->crc[i].load();
    uint64_t reached = telling->values.reached[i].load();
    if (telling->values_ended.load() || !telling->sources[i]->readable)
        return crc;
    if (reached > 0)
        return reached < crc ? reached : crc;
    if (layout.case_count <= 0 || layout.data_start > size)
        return crc;
    uint64_t cases = (uint64_t)telling->values.cases[i].load();
    double share = cases >= (uint64_t)layout.case_count ? 1.0 : (double)cases / (double)layout.case_count;
    uint64_t values = layout.data_start + (uint64_t)(share * (double)(size - layout.data_start));
    return values < crc ? values : crc;
}

/* False once the caller has asked to stop. */
static bool TellCaller(CompareTelling *telling)
{
    if (telling->stopped || telling->progress == NULL)
        return !telling->stopped;
    uint64_t size = telling->sources[0]->file.size + telling->sources[1]->file.size;
    if (!telling->progress->advance(PassedOf(telling, 0) + PassedOf(telling, 1), size, telling->progress->context)) {
        telling->stopped = true;
        telling->values.stop.store(true);
    }
    return !telling->stopped;
}

static bool TellCrcOfA(uint64_t done, uint64_t, void *context)
{
    CompareTelling *telling = (CompareTelling *)context;
    telling->crc[0].store(done);
    return TellCaller(telling);
}

static bool StoreCrcOfB(uint64_t done, uint64_t, void *context)
{
    CompareTelling *telling = (CompareTelling *)context;
    telling->crc[1].store(done);
    return !telling->values.stop.load();
}

static void PrepareTelling(const SavProgress *progress, const ValuesSource sources[2], CompareTelling *telling)
{
    telling->progress = progress;
    telling->sources[0] = &sources[0];
    telling->sources[1] = &sources[1];
    telling->told[0] = {TellCrcOfA, telling};
    telling->told[1] = {StoreCrcOfB, telling};
}

/* Waits for work beside, telling the caller meanwhile. */
static void WaitTelling(std::future<void> *work, CompareTelling *telling)
{
    if (!work->valid())
        return;
    while (telling->progress != NULL &&
           work->wait_for(std::chrono::milliseconds(kTellMilliseconds)) != std::future_status::ready)
        TellCaller(telling);
    work->get();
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
                         std::string *text, FileComparison *comparison, const SavProgress *progress)
{
    *comparison = FileComparison();
    const char *paths[2] = {path_a, path_b};
    /* One mapping of each file serves the regions and the values. The values are
       compared while the regions' CRCs run, each on threads of its own; when a file
       can't be analysed the values go unused. */
    ValuesSource sources[2];
    {
        /* Mapping a large file populates its page tables, which takes a while: both at once.
           A compare that tells how far it has come has the pages read as it goes instead. */
        bool in_steps = progress != NULL;
        std::future<void> open_b =
            RunBeside([&] { comparison->result[1] = OpenValuesSource(paths[1], &sources[1], in_steps); });
        comparison->result[0] = OpenValuesSource(paths[0], &sources[0], in_steps);
        if (open_b.valid())
            open_b.get();
    }
    bool both_open = comparison->result[0] == SAV_OK && comparison->result[1] == SAV_OK;
    CompareTelling telling;
    PrepareTelling(progress, sources, &telling);
    ValuesOptions told_values = *options;
    if (progress != NULL)
        told_values.progress = &telling.values;
    const SavProgress *told[2] = {progress != NULL ? &telling.told[0] : NULL, progress != NULL ? &telling.told[1] : NULL};
    std::future<void> values;
    if (both_open)
        values = RunBeside([&] {
            CompareValuesWith(&sources[0], &sources[1], &told_values, &comparison->values);
            telling.values_ended.store(true);
        });
    std::future<void> region_b;
    if (comparison->result[1] == SAV_OK)
        region_b = RunBeside(
            [&] { comparison->result[1] = AnalyzeRegions(&sources[1], told[1], &comparison->analysis[1]); });
    if (comparison->result[0] == SAV_OK)
        comparison->result[0] = AnalyzeRegions(&sources[0], told[0], &comparison->analysis[0]);
    WaitTelling(&region_b, &telling);
    WaitTelling(&values, &telling);
    if (telling.stopped && comparison->result[0] == SAV_OK)
        comparison->result[0] = SAV_CANCELLED;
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
