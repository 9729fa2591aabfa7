// A recording of a manifest that is stopped writes nothing: a manifest that was there
// before keeps its bytes, so a cancelled run never leaves a partial record behind. Nor
// does one with no file to record, whose empty manifest would pass every check.
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manifest/record.h"
#include "sav_fixture.h"

namespace {

std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ManifestRecord, AStoppedOrEmptyRecordingLeavesTheManifestAsItWas)
{
    const std::string before = "not a manifest, and kept\n";
    struct Row {
        const char *name;
        size_t stop_after;       /* files delivered before goes_on says no; 0: never */
        const char *folder;      /* the manifest's, within the files' folder */
        size_t files;
        bool saved;
        bool stopped;
        size_t delivered;
        const char *again;       /* the first file once more, by this spelling; NULL: none */
        size_t rows;             /* in the manifest written */
    } rows[] = {
        {"stopped after the first file", 1, "", 3, false, true, 1, NULL, 0},
        {"stopped at the last file", 3, "", 3, false, true, 3, NULL, 0},
        {"never stopped", 0, "", 3, true, false, 3, NULL, 3},
        {"the first file given again, by another spelling", 0, "", 3, true, false, 3, "inner/../a.sav", 3},
        {"the first given again, goes_on saying no at a fourth file", 4, "", 3, true, false, 3, "./a.sav", 3},
        {"every file outside the manifest's folder", 0, "inner/", 3, false, false, 0, NULL, 0},
        {"no file", 0, "", 0, false, false, 0, NULL, 0},
    };
    SavFixture fixture;
    fixture.records.resize(1);
    mkdir((testing::TempDir() + "inner").c_str(), 0755);
    for (const Row &row : rows) {
        std::vector<std::string> files;
        const char *const names[] = {"a.sav", "b.sav", "c.sav"};
        for (size_t i = 0; i < row.files; i++)
            files.push_back(WriteTempFile(names[i], BuildSav(fixture)));
        if (row.again != NULL)
            files.push_back(testing::TempDir() + row.again);
        std::string manifest = testing::TempDir() + row.folder + "manifest.csv";
        WriteFileAt(manifest, Bytes(before.begin(), before.end()));
        size_t delivered = 0;
        std::string notes;
        ManifestRecording recording;
        recording.note = [&notes](const std::string &lines) { notes += lines; };
        recording.goes_on = [&delivered, &row]() { return ++delivered != row.stop_after; };
        AnalysisSettings settings;
        settings.jobs = 2;
        ManifestRecord record =
            RecordManifest(files, ManifestRequest{manifest, false, files, false}, settings, recording);
        EXPECT_EQ(record.saved, row.saved) << row.name;
        EXPECT_EQ(record.stopped, row.stopped) << row.name;
        EXPECT_EQ(delivered, row.delivered) << row.name;
        std::string expected_notes;
        /* Neither written nor stopped: there was nothing to record, and the notes say why. */
        if (!row.saved && !row.stopped) {
            for (const std::string &file : files)
                expected_notes += file + ": the file lies outside the manifest's folder (" + testing::TempDir() +
                                  row.folder + ")\n";
            expected_notes += "no file recorded: the manifest " + manifest + " is not replaced\n";
        }
        EXPECT_EQ(notes, expected_notes) << row.name;
        std::string after = ReadWhole(manifest);
        EXPECT_EQ(after == before, !row.saved) << row.name << ": the manifest holds " << after.size() << " bytes";
        if (row.saved) {
            EXPECT_EQ((size_t)std::count(after.begin(), after.end(), '\n'), row.rows + 1) << row.name << "\n" << after;
        }
        remove(manifest.c_str());
    }
}

/* A progress that says stop once so many files are delivered; never, for kNever. */
class StoppingProgress : public AnalysisProgress {
public:
    explicit StoppingProgress(size_t stop_after) : stop_after_(stop_after) {}
    bool Stopping() const override { return done_.load() >= stop_after_; }
    void BeforeOutput() override {}
    void Done(size_t, const RunBytes &) override { done_.fetch_add(1); }
    void Update(const RunBytes &) override {}
    void Clear() override {}
    static const size_t kNever = (size_t)-1;

private:
    size_t stop_after_;
    std::atomic<size_t> done_{0};
};

/* The window stops a recording through its progress alone: the run then ends before the
   files left are delivered, and what was recorded of the files before must not replace
   the manifest there. */
TEST(ManifestRecord, AProgressThatStopsLeavesTheManifestAsItWas)
{
    const std::string before = "not a manifest, and kept\n";
    struct Row {
        const char *name;
        size_t stop_after;   /* files delivered before the progress is Stopping */
        bool saved;
    } rows[] = {
        {"stopping before the first file", 0, false},
        {"stopping after the first file", 1, false},
        {"stopping after the second file", 2, false},
        {"never stopping", StoppingProgress::kNever, true},
    };
    SavFixture fixture;
    fixture.records.resize(1);
    std::vector<std::string> files;
    for (const char *name : {"p.sav", "q.sav", "r.sav"})
        files.push_back(WriteTempFile(name, BuildSav(fixture)));
    for (const Row &row : rows) {
        std::string manifest = testing::TempDir() + "manifest.csv";
        WriteFileAt(manifest, Bytes(before.begin(), before.end()));
        ManifestRecording recording;
        recording.note = [](const std::string &) {};
        AnalysisSettings settings;
        settings.jobs = 2;
        size_t stop_after = row.stop_after;
        settings.progress = [stop_after](const std::vector<std::string> &, int) {
            return std::unique_ptr<AnalysisProgress>(new StoppingProgress(stop_after));
        };
        ManifestRecord record =
            RecordManifest(files, ManifestRequest{manifest, false, files, false}, settings, recording);
        EXPECT_EQ(record.saved, row.saved) << row.name;
        EXPECT_EQ(record.stopped, !row.saved) << row.name;
        std::string after = ReadWhole(manifest);
        EXPECT_EQ(after == before, !row.saved) << row.name << ": the manifest holds " << after.size() << " bytes";
        remove(manifest.c_str());
    }
}

}  // namespace
