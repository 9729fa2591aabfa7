// Work on each file beside its analysis: a small file's after it, from the bytes the
// analysis read, a large file's on a thread of its own while the analysis runs; either
// way once a file, before the work that needs the analysis.
#include <stdint.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content_fingerprint.h"
#include "data/data_check.h"
#include "parallel/input_analysis.h"
#include "parallel/parallel_analysis.h"
#include "report/report.h"
#include "sav_fixture.h"

namespace {

/* What beside and also saw of each file. */
struct FileSeen {
    std::atomic<int> beside{0};
    std::atomic<int> also{0};
    bool beside_before_also = false;
    bool had_bytes = false;
    uint64_t bytes_size = 0;
    bool had_progress = false;
    int threads = 0;
};

bool DeliverAll(const FileOutcome *, void *)
{
    return true;
}

/* The data of a file read whole, of one the analysis maps, and of one past the size from
   which a file's beside work runs while it is analysed. */
const size_t kSmallData = (16u << 10) + 8;
const size_t kMiddleData = (1u << 20) + 8;
const size_t kLargeData = (17u << 20) + 8;

/* Data of two units a case: bytecode commands of every number, or raw numbers. */
Bytes FilledData(int32_t compression, size_t size)
{
    Bytes data(size);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = compression == 1 ? (unsigned char)(1 + (i * 7) % 251) : (unsigned char)(i * 13 + (i >> 9));
    return data;
}

/* The case counts a header may give for data of two units a case. */
int32_t NoCaseCount(size_t)
{
    return -1;
}

int32_t BytecodeCases(size_t data)
{
    return (int32_t)(data / 8 * 4);
}

int32_t BytecodeCasesAndOne(size_t data)
{
    return BytecodeCases(data) + 1;
}

int32_t BytecodeCasesLessOne(size_t data)
{
    return BytecodeCases(data) - 1;
}

int32_t BytecodeCasesLessEight(size_t data)
{
    return BytecodeCases(data) - 8;
}

int32_t UncompressedCases(size_t data)
{
    return (int32_t)(data / 16);
}

/* What a reading of a file gave: the analysis's report, its data check and both
   fingerprints, as one text. */
std::string ReadingText(int code, const SavAnalysis &analysis, const DataCheck &check,
                        const ContentFingerprints &fingerprints)
{
    std::string text = "code " + std::to_string(code) + "\n";
    if (code == SAV_OK)
        FormatReport(&analysis, "f", AppendToString, &text);
    text += "checked " + std::to_string(check.checked) + " cut " + std::to_string(check.cut_short) + " " +
            check.missing + " | " + check.extra + "\n";
    return text + fingerprints.dictionary + " " + fingerprints.values;
}

struct SharedReading {
    SavAnalysis analysis;
    DataCheck check;
    int code = -1;
    uint64_t file_number = 0;
};

bool KeepReading(const FileOutcome *outcome, void *context)
{
    SharedReading *reading = (SharedReading *)context;
    reading->code = outcome->code;
    reading->analysis = outcome->analysis;
    reading->check = outcome->data;
    reading->file_number = outcome->file_number;
    return true;
}

/* The fingerprints a run took of its one file, beside its analysis and after it (as a
   check takes them of a file changed), and whether each had a mapping to read. */
struct RunPrints {
    ContentFingerprints beside;
    ContentFingerprints also;
    bool beside_mapped = false;
    bool also_mapped = false;
};

/* beside_prints false: the work beside the analysis takes none. */
void AnalyseWithPrints(const std::string &path, bool beside_prints, SharedReading *shared, RunPrints *prints)
{
    AnalysisSettings settings;
    settings.jobs = 2;
    settings.check_data = true;
    settings.identify = true;
    settings.beside = [prints, beside_prints](const FileOutcome &outcome) {
        prints->beside_mapped = outcome.mapping != NULL;
        if (beside_prints)
            prints->beside = TakeFingerprints(outcome);
    };
    settings.also = [prints](const FileOutcome &outcome) {
        prints->also_mapped = outcome.mapping != NULL;
        prints->also = TakeFingerprints(outcome);
    };
    AnalyseFiles({path}, settings, KeepReading, shared);
}

/* A file the analysis maps, and its fingerprints, read one mapping: beside a large file's
   analysis at once, after a smaller one's; each reading gives what it gives reading the
   file by itself, whole, cut short or damaged. A file read whole has no mapping. */
TEST(ParallelBeside, OneMappingOfAFileReadsAsEachReadingsOwn)
{
    struct Row {
        const char *name;
        int32_t compression;
        int32_t (*case_count)(size_t data);
        size_t cut;          /* data bytes left out at the end */
        bool terminated;
        const char *magic;
        bool ends_in_raw_command;   /* the data's last byte made the command of a raw unit */
        bool blanks_in_a_number;    /* a command of eight blanks in the data, damage to the decoder */
    };
    const Row rows[] = {
        {"bytecode", 1, NoCaseCount, 0, true, SAV_MAGIC, false, false},
        {"uncompressed", 0, NoCaseCount, 8, true, SAV_MAGIC, false, false},
        {"bytecode with its case count", 1, BytecodeCases, 0, true, SAV_MAGIC, false, false},
        {"bytecode cut short", 1, BytecodeCases, 4096 + 3, true, SAV_MAGIC, false, false},
        {"bytecode a case short of its count", 1, BytecodeCasesAndOne, 0, true, SAV_MAGIC, false, false},
        {"bytecode a case past its count", 1, BytecodeCasesLessOne, 0, true, SAV_MAGIC, false, false},
        {"bytecode past its count, cut inside a case", 1, BytecodeCasesLessEight, 9, true, SAV_MAGIC, false, false},
        {"bytecode with blanks in a number", 1, BytecodeCases, 0, true, SAV_MAGIC, false, true},
        {"uncompressed cut inside a case", 0, UncompressedCases, 12, true, SAV_MAGIC, false, false},
        {"bytecode ending in a raw unit's command", 1, NoCaseCount, 0, true, SAV_MAGIC, true, false},
        {"dictionary without its end", 1, NoCaseCount, 0, false, SAV_MAGIC, false, false},
        {"no system file", 1, NoCaseCount, 0, true, "$FL9", false, false},
    };
    for (size_t data_size : {kSmallData, kMiddleData, kLargeData}) {
        for (const Row &row : rows) {
            const std::string name = std::string(row.name) + ", " + std::to_string(data_size) + " bytes of data";
            SavFixture fixture;
            fixture.magic = row.magic;
            fixture.compression = row.compression;
            fixture.case_count = row.case_count(data_size);
            fixture.terminated = row.terminated;
            fixture.records.resize(2);
            fixture.data = FilledData(row.compression, data_size);
            fixture.data.resize(fixture.data.size() - row.cut);
            if (row.ends_in_raw_command)
                fixture.data.back() = SAV_COMMAND_RAW;
            if (row.blanks_in_a_number)
                fixture.data[data_size / 2] = SAV_COMMAND_BLANKS;
            const std::string path = WriteTempFile("shared.sav", BuildSav(fixture));

            SharedReading shared;
            RunPrints prints;
            AnalyseWithPrints(path, true, &shared, &prints);

            SavAnalysis analysis;
            DataCheck check;
            uint64_t file_number = 0;
            int code = AnalyseInput(path, &analysis, &check, NULL, NULL, &file_number);
            FileOutcome alone = {};
            alone.path = &path;
            alone.threads = 2;
            const std::string plain = ReadingText(code, analysis, check, TakeFingerprints(alone));
            /* the large file is mapped for both readings; a smaller one only where the
               analysis maps it, which it doesn't where the header says no system file */
            const bool mapped = data_size == kLargeData || (data_size == kMiddleData && std::string(row.magic) == SAV_MAGIC);
            EXPECT_EQ(prints.beside_mapped, mapped) << name << ": the fingerprints read the analysis's mapping";
            EXPECT_EQ(prints.also_mapped, mapped) << name << ": the work after the analysis too";
            EXPECT_NE(file_number, 0u) << name;
            EXPECT_EQ(shared.file_number, file_number) << name << ": the file's number, told by the one open";
            EXPECT_EQ(ReadingText(shared.code, shared.analysis, shared.check, prints.beside), plain) << name;
            EXPECT_EQ(ReadingText(shared.code, shared.analysis, shared.check, prints.also), plain) << name;
            /* the data check says the same where the work beside takes no fingerprints */
            SharedReading unprinted;
            RunPrints also_only;
            AnalyseWithPrints(path, false, &unprinted, &also_only);
            EXPECT_EQ(ReadingText(unprinted.code, unprinted.analysis, unprinted.check, also_only.also), plain)
                << name << ", no fingerprints taken beside";
        }
    }
}

/* Shown, so that the readings hear a stop: Stopping once stop is set. */
class StopWhenSet : public AnalysisProgress {
public:
    explicit StopWhenSet(const std::atomic<bool> *stop) : stop_(stop) {}
    bool Stopping() const override { return stop_->load(); }
    void BeforeOutput() override {}
    void Done(size_t, const RunBytes &) override {}
    void Update(const RunBytes &) override {}
    void Clear() override {}

private:
    const std::atomic<bool> *stop_;
};

/* A run of one file whose progress is shown, read as the plain reading's text is; stop:
   the work beside the file stops the run first. prints: it takes the fingerprints. */
std::string ShownRunText(const std::string &path, bool stop_beside, bool prints)
{
    std::atomic<bool> stop{false};
    AnalysisSettings settings;
    settings.jobs = 1;
    settings.check_data = true;
    settings.readings = 2;
    settings.progress = [&stop](const std::vector<std::string> &, int) {
        return std::unique_ptr<AnalysisProgress>(new StopWhenSet(&stop));
    };
    settings.beside = [&stop, stop_beside, prints](const FileOutcome &outcome) {
        if (stop_beside)
            stop.store(true);
        if (prints)
            TakeFingerprints(outcome);
    };
    SharedReading shown;
    AnalyseFiles({path}, settings, KeepReading, &shown);
    return ReadingText(shown.code, shown.analysis, shown.check, ContentFingerprints());
}

/* A run whose progress is shown, of a file whole, cut short or damaged: a large file's
   check, put off until its fingerprints are taken, runs apart, told, and says what the
   plain reading's says. A run stopped while the work beside a smaller file runs, after
   its analysis ended: the file keeps its code and its check, whether the fingerprints
   taken then stop or none are taken. */
TEST(ParallelBeside, AShownRunsCheckSaysThePlainOnesStoppedAfterTheAnalysisToo)
{
    struct Row {
        const char *name;
        int32_t compression;
        int32_t (*case_count)(size_t data);
        size_t cut;   /* data bytes left out at the end */
        bool blanks_in_a_number;
    };
    const Row rows[] = {
        {"bytecode", 1, BytecodeCases, 0, false},
        {"bytecode cut short", 1, BytecodeCases, 4096 + 3, false},
        {"bytecode a case short of its count", 1, BytecodeCasesAndOne, 0, false},
        {"bytecode past its count, cut inside a case", 1, BytecodeCasesLessEight, 9, false},
        {"bytecode with blanks in a number", 1, BytecodeCases, 0, true},
        {"uncompressed cut inside a case", 0, UncompressedCases, 12, false},
    };
    for (size_t data_size : {kSmallData, kMiddleData, kLargeData}) {
        for (const Row &row : rows) {
            SavFixture fixture;
            fixture.compression = row.compression;
            fixture.case_count = row.case_count(data_size);
            fixture.records.resize(2);
            fixture.data = FilledData(row.compression, data_size);
            fixture.data.resize(fixture.data.size() - row.cut);
            if (row.blanks_in_a_number)
                fixture.data[data_size / 2] = SAV_COMMAND_BLANKS;
            const std::string path = WriteTempFile("shown.sav", BuildSav(fixture));
            SavAnalysis analysis;
            DataCheck check;
            int code = AnalyseInput(path, &analysis, &check);
            const std::string plain = ReadingText(code, analysis, check, ContentFingerprints());
            /* a large file's beside work runs with its analysis, which a stop would stop */
            const bool stop_beside = data_size != kLargeData;
            for (bool prints : {true, false}) {
                const std::string name = std::string(row.name) + ", " + std::to_string(data_size) +
                                         " bytes of data" + (stop_beside ? ", stopped beside" : "") +
                                         (prints ? "" : ", no fingerprints taken");
                EXPECT_EQ(ShownRunText(path, stop_beside, prints), plain) << name;
            }
        }
    }
}

TEST(ParallelBeside, SmallFilesAfterFromTheirBytesLargeOnesWhileAnalysedEachOnce)
{
    uint64_t small_size = 0, large_size = 0;
    const std::string small = WriteFilledSav("small.sav", 800, &small_size);
    const std::string large = WriteFilledSav("large.sav", 17u << 20, &large_size);
    const std::string missing = small + ".not-there";
    const std::vector<std::string> files = {small, large, missing, small};
    for (int jobs : {1, 3}) {
        std::vector<FileSeen> seen(files.size());
        AnalysisSettings settings;
        settings.jobs = jobs;
        settings.beside = [&seen](const FileOutcome &outcome) {
            FileSeen &file = seen[outcome.index];
            file.had_bytes = outcome.bytes != NULL;
            file.bytes_size = outcome.bytes != NULL ? outcome.bytes->size() : 0;
            file.had_progress = outcome.progress != NULL;
            file.threads = outcome.threads;
            file.beside++;
        };
        settings.also = [&seen](const FileOutcome &outcome) {
            FileSeen &file = seen[outcome.index];
            file.beside_before_also = file.beside.load() == 1;
            file.also++;
        };
        AnalyseFiles(files, settings, DeliverAll, NULL);
        for (size_t i = 0; i < files.size(); i++) {
            std::string row = "-j " + std::to_string(jobs) + ", file " + std::to_string(i);
            EXPECT_EQ(seen[i].beside.load(), 1) << row;
            EXPECT_EQ(seen[i].also.load(), 1) << row;
            EXPECT_TRUE(seen[i].beside_before_also) << row;
            EXPECT_GE(seen[i].threads, 1) << row;
            EXPECT_FALSE(seen[i].had_progress) << row << ": nothing shows the progress";
        }
        EXPECT_TRUE(seen[0].had_bytes) << "a small file's bytes, as the analysis read them";
        EXPECT_EQ(seen[0].bytes_size, small_size);
        EXPECT_TRUE(seen[3].had_bytes);
        EXPECT_FALSE(seen[1].had_bytes) << "a large file is mapped, and its work reads it itself";
        EXPECT_FALSE(seen[2].had_bytes) << "a file that can't be opened has no bytes";
    }
}

}  // namespace
