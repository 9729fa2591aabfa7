// The batches of a file decoded ahead on a thread of their own.
#include <string.h>

#include <gtest/gtest.h>

#include "data/batch_ring.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

/* One numeric variable, case c (1-based) holding c: 3.2 MB of data, several batches. */
const int64_t kCases = 400000;

Bytes CountingFile()
{
    SavFixture fixture;
    fixture.compression = 0;
    fixture.records = {SavVariableRecord()};
    std::vector<FixtureUnit> units;
    for (int64_t c = 1; c <= kCases; c++)
        units.push_back(Number((double)c));
    fixture.data = EncodeUncompressed(units);
    return BuildSav(fixture);
}

struct OpenedFile {
    Bytes bytes;
    ValuesSource source;
    CaseBatch batch;
    bool opened;
};

void Open(OpenedFile *file)
{
    file->bytes = CountingFile();
    OpenValuesBytes(file->bytes.data(), file->bytes.size(), &file->source);
    file->opened = OpenCaseBatch(&file->source, &file->batch);
}

/* Every case once, in order: each batch's rows start where the last ended. */
TEST(BatchRing, HandsOutEveryBatchInOrder)
{
    OpenedFile file;
    Open(&file);
    ASSERT_TRUE(file.opened) << file.batch.fault.text;
    BatchRing ring;
    StartBatchRing(&file.batch, &ring);
    CaseRows rows;
    int64_t next = 0, batches = 0;
    while (NextRingRows(&ring, &rows)) {
        ASSERT_EQ(rows.first_case, next) << "batch " << batches;
        for (int64_t i = 0; i < rows.count; i++)
            ASSERT_EQ(CaseNumber(&rows, i, &file.source.dictionary.variables[0]), (double)(next + i + 1))
                << "batch " << batches << ", row " << i;
        next += rows.count;
        batches++;
    }
    EXPECT_FALSE(NextRingRows(&ring, &rows)) << "the end is handed out for good";
    StopBatchRing(&ring);
    EXPECT_EQ(next, kCases);
    EXPECT_GT(batches, BATCH_RING_SLOTS) << "too few batches to go round the ring";
    EXPECT_TRUE(file.batch.finished) << file.batch.fault.text;
    EXPECT_EQ(file.batch.first_case, kCases);
    CloseCaseBatch(&file.batch);
}

/* A reader that stops early, after none or one of the batches: the decoder, waiting for
   a free slot or decoding, is stopped and joined, and the batch is the caller's again. */
TEST(BatchRing, StopsWhereverTheReaderLeavesIt)
{
    for (int taken : {0, 1}) {
        OpenedFile file;
        Open(&file);
        ASSERT_TRUE(file.opened) << file.batch.fault.text;
        BatchRing ring;
        StartBatchRing(&file.batch, &ring);
        CaseRows rows;
        for (int i = 0; i < taken; i++)
            ASSERT_TRUE(NextRingRows(&ring, &rows)) << "taken " << taken;
        StopBatchRing(&ring);
        StopBatchRing(&ring);
        EXPECT_FALSE(NextRingRows(&ring, &rows)) << "taken " << taken;
        EXPECT_EQ(file.batch.fault.kind, DATA_FAULT_NONE) << file.batch.fault.text;
        EXPECT_LT(file.batch.first_case + file.batch.count, kCases) << "taken " << taken;
        CloseCaseBatch(&file.batch);
    }
}

}  // namespace
