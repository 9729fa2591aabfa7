// The files of two folders matched by their relative paths, and the progress of their
// compare by bytes.
#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_compare.h"
#include "sav_fixture.h"

namespace {

// MatchFolderFiles gives one pairing for each relative path found in either list, ordered by path.
// c/d.sav is in both, so three files and three files make five pairings; a side without the file
// has an empty path.
TEST(FolderCompare, MatchesByRelativePath)
{
    std::vector<FolderFile> a = {{"A/b.sav", "b.sav"}, {"A/c/d.sav", "c/d.sav"}, {"A/e.sav", "e.sav"}};
    std::vector<FolderFile> b = {{"B/a.sav", "a.sav"}, {"B/c/d.sav", "c/d.sav"}, {"B/z.sav", "z.sav"}};
    struct Expected {
        const char *relative, *path_a, *path_b;
    } expected[] = {
        {"a.sav", "", "B/a.sav"},         {"b.sav", "A/b.sav", ""}, {"c/d.sav", "A/c/d.sav", "B/c/d.sav"},
        {"e.sav", "A/e.sav", ""},         {"z.sav", "", "B/z.sav"},
    };
    std::vector<FolderPairing> pairings = MatchFolderFiles(a, b);
    // ASSERT, since the loop indexes expected by the pairings' count and would run past its end if
    // there were more.
    ASSERT_EQ(pairings.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < pairings.size(); i++) {
        EXPECT_EQ(pairings[i].relative, expected[i].relative) << i;
        EXPECT_EQ(pairings[i].path_a, expected[i].path_a) << expected[i].relative;
        EXPECT_EQ(pairings[i].path_b, expected[i].path_b) << expected[i].relative;
    }
    EXPECT_TRUE(MatchFolderFiles({}, {}).empty());
}

// What a PairsProgress was told, kept outside it for the test to read after the compare. done and
// ahead_after_done grow together, one element for each Done call.
struct PairsSeen {
    std::vector<size_t> done;
    std::vector<uint64_t> ahead_after_done;
    std::vector<uint64_t> updates;
};

class PairsProgress : public AnalysisProgress {
public:
    // seen has to outlive this object, which keeps only the pointer. stop never changes, so true
    // asks the run to stop from the start.
    explicit PairsProgress(PairsSeen *seen, bool stop = false) : seen_(seen), stop_(stop) {}
    bool Stopping() const override { return stop_; }
    void BeforeOutput() override {}
    void Done(size_t index, const RunBytes &bytes) override
    {
        seen_->done.push_back(index);
        seen_->ahead_after_done.push_back(bytes.ahead);
    }
    void Update(const RunBytes &bytes) override { seen_->updates.push_back(bytes.ahead); }
    void Clear() override {}

private:
    PairsSeen *seen_;
    bool stop_;
};

std::string WriteNumbers(const std::string &name, size_t bytes)
{
    SavFixture fixture;
    fixture.records = std::vector<SavVariableRecord>(1);
    fixture.data.assign(bytes, 0x01);
    return WriteTempFile(name, BuildSav(fixture));
}

/* Each file of the pairs compared is done once, in FolderPairFiles' places; a large file
   moves the figure while it is read; nothing stays ahead at the end. With and without
   the content, on one job, where every step of the reading is seen. */
TEST(FolderCompare, ProgressCountsEachFileAndTheBytesWithin)
{
    // Two and a half steps, so that whole steps are passed inside the file and its end falls
    // between two of them.
    const uint64_t big = SAV_PROGRESS_STEP * 5 / 2;
    std::vector<FolderPairing> pairings = {
        {"a.sav", WriteNumbers("a1.sav", 80), WriteNumbers("a2.sav", 80)},
        {"b.sav", WriteNumbers("b1.sav", 80), ""},
        {"big.sav", WriteNumbers("big1.sav", big), WriteNumbers("big2.sav", 80)},
    };
    // b.sav has no second path and gives no file to read. The four left take the places that Done
    // reports: a1 0, a2 1, big1 2, big2 3.
    std::vector<std::string> files = FolderPairFiles(pairings);
    std::vector<std::string> expected_files = {pairings[0].path_a, pairings[0].path_b, pairings[2].path_a,
                                               pairings[2].path_b};
    EXPECT_EQ(files, expected_files);
    for (bool content : {false, true}) {
        PairsSeen seen;
        PairsProgress progress(&seen);
        std::vector<FolderCompareRow> rows = CompareFolderPairings(pairings, content, 1, &progress);
        ASSERT_EQ(rows.size(), pairings.size());
        // The set shows that each place was reported, the count below it that none was reported
        // twice; their order isn't tested.
        EXPECT_EQ(std::set<size_t>(seen.done.begin(), seen.done.end()), std::set<size_t>({0, 1, 2, 3}))
            << "content " << content;
        EXPECT_EQ(seen.done.size(), 4u) << "content " << content;
        EXPECT_EQ(seen.ahead_after_done.back(), 0u) << "content " << content;
        bool within = false;
        // One such figure is enough; figures of 0, or from big upwards, don't count.
        for (uint64_t ahead : seen.updates)
            within = within || (ahead > 0 && ahead < big);
        EXPECT_TRUE(within) << "content " << content << ": no figure inside the large file";
    }
    // Stopping is true the first time it is asked, so not even the small first pair may reach
    // Done.
    PairsSeen stopped;
    PairsProgress stopping(&stopped, true);
    CompareFolderPairings(pairings, false, 1, &stopping);
    EXPECT_TRUE(stopped.done.empty()) << "asked to stop: no pair compared";
}

}  // namespace
