// A recording of a manifest that is stopped writes nothing: a manifest that was there
// before keeps its bytes, so a cancelled run never leaves a partial record behind.
#include <stdio.h>

#include <fstream>
#include <iterator>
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

TEST(ManifestRecord, AStoppedRecordingLeavesTheManifestAsItWas)
{
    const std::string before = "not a manifest, and kept\n";
    struct Row {
        const char *name;
        size_t stop_after;   /* files delivered before goes_on says no; 0: never */
        bool saved;
    } rows[] = {
        {"stopped after the first file", 1, false},
        {"stopped at the last file", 3, false},
        {"never stopped", 0, true},
    };
    SavFixture fixture;
    fixture.records.resize(1);
    for (const Row &row : rows) {
        std::vector<std::string> files;
        for (const char *name : {"a.sav", "b.sav", "c.sav"})
            files.push_back(WriteTempFile(name, BuildSav(fixture)));
        std::string manifest = testing::TempDir() + "manifest.csv";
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
        EXPECT_EQ(record.stopped, !row.saved) << row.name;
        EXPECT_EQ(delivered, row.stop_after != 0 ? row.stop_after : files.size()) << row.name;
        EXPECT_EQ(notes, "") << row.name;
        std::string after = ReadWhole(manifest);
        EXPECT_EQ(after == before, !row.saved) << row.name << ": the manifest holds " << after.size() << " bytes";
        remove(manifest.c_str());
    }
}

}  // namespace
