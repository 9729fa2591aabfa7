// The batches of a file decoded ahead on a thread of their own.
#include <string.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "data/batch_ring.h"
#include "data/data_layout.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

/* One numeric variable over several batches: case c (1-based) holds a number that
   bytecode stores raw in the odd cases and as a command in the even ones. */
const int64_t kCases = 600000;

double ValueOf(int64_t c)
{
    return c % 2 == 1 ? (double)c + 0.5 : (double)(c % 200 + 1);
}

/* Uncompressed, the ring's own thread decodes in order; bytecode goes to its workers. */
Bytes CountingFile(int32_t compression)
{
    SavFixture fixture;
    fixture.compression = compression;
    fixture.records = {SavVariableRecord()};
    std::vector<FixtureUnit> units;
    for (int64_t c = 1; c <= kCases; c++)
        units.push_back(Number(ValueOf(c)));
    if (compression != DATA_ZLIB) {
        fixture.data = compression == 0 ? EncodeUncompressed(units) : EncodeBytecode(units, 0, true).bytes;
        return BuildSav(fixture);
    }
    /* blocks of an odd size, so that batches start inside groups that cross blocks */
    fixture.magic = SAV_MAGIC_ZLIB;
    uint64_t data_start = BuildSav(fixture).size();
    fixture.data = EncodeZlib(EncodeBytecode(units, 0, true).bytes, data_start, 4093, 0).bytes;
    return BuildSav(fixture);
}

struct OpenedFile {
    Bytes bytes;
    ValuesSource source;
    CaseBatch batch;
    bool opened;
};

void Open(OpenedFile *file, int32_t compression)
{
    file->bytes = CountingFile(compression);
    OpenValuesBytes(file->bytes.data(), file->bytes.size(), &file->source);
    file->opened = OpenCaseBatch(&file->source, &file->batch);
}

/* Every case once, in order: each batch's rows start where the last ended. */
TEST(BatchRing, HandsOutEveryBatchInOrder)
{
    for (int32_t compression : {0, 1}) {
        std::string layout = compression == 0 ? "uncompressed" : "bytecode";
        OpenedFile file;
        Open(&file, compression);
        ASSERT_TRUE(file.opened) << layout << ": " << file.batch.fault.text;
        BatchRing ring;
        StartBatchRing(&file.batch, &ring);
        CaseRows rows;
        int64_t next = 0, batches = 0;
        while (NextRingRows(&ring, &rows)) {
            ASSERT_EQ(rows.first_case, next) << layout << ", batch " << batches;
            for (int64_t i = 0; i < rows.count; i++)
                ASSERT_EQ(CaseNumber(&rows, i, &file.source.dictionary.variables[0]), ValueOf(next + i + 1))
                    << layout << ", batch " << batches << ", row " << i;
            next += rows.count;
            batches++;
        }
        EXPECT_FALSE(NextRingRows(&ring, &rows)) << layout << ": the end is handed out for good";
        StopBatchRing(&ring);
        EXPECT_EQ(next, kCases) << layout;
        EXPECT_GT(batches, BATCH_RING_SLOTS) << layout << ": too few batches to go round the ring";
        EXPECT_TRUE(file.batch.finished) << layout << ": " << file.batch.fault.text;
        EXPECT_EQ(file.batch.first_case, kCases) << layout;
        CloseCaseBatch(&file.batch);
    }
}

static void NoDigest(const CaseRows *, int, int, void *) {}

/* Where the ring found each batch to start, a stream opened there decodes that batch
   again: bytecode walked ahead of its workers or decoded in order by its leading thread
   (with a digest and one worker), uncompressed data and zlib's. */
TEST(BatchRing, EachBatchOpensAgainWhereTheRingFoundItToStart)
{
    const RingDigest digest = {NoDigest, NULL};
    const struct {
        const char *name;
        int32_t compression;
        RingOptions options;
    } rows[] = {
        {"bytecode, walked", DATA_BYTECODE, {0, NULL}},
        {"bytecode, in order", DATA_BYTECODE, {1, &digest}},
        {"uncompressed", DATA_UNCOMPRESSED, {0, NULL}},
        {"zlib", DATA_ZLIB, {0, NULL}},
    };
    for (const auto &row : rows) {
        OpenedFile file;
        Open(&file, row.compression);
        ASSERT_TRUE(file.opened) << row.name << ": " << file.batch.fault.text;
        BatchRing ring;
        StartBatchRingWith(&file.batch, &row.options, &ring);
        CaseRows rows;
        int64_t batches = 0;
        while (NextRingRows(&ring, &rows))
            batches++;
        StopBatchRing(&ring);
        ASSERT_EQ((int64_t)ring.walked.size(), batches) << row.name;
        CaseBatch again;
        ASSERT_TRUE(OpenCaseBatch(&file.source, &again)) << row.name;
        for (int64_t k = batches - 1; k >= 0; k--) {
            SeekCaseBatch(&again, &ring.walked[(size_t)k]);
            int64_t count = NextCaseBatch(&again);
            int64_t first = k * again.capacity;
            ASSERT_EQ(again.first_case, first) << row.name << ", batch " << k << ": " << again.fault.text;
            ASSERT_EQ(count, std::min(again.capacity, kCases - first)) << row.name << ", batch " << k;
            CaseRows got = BatchRows(&again);
            for (int64_t i = 0; i < count; i += 997)
                ASSERT_EQ(CaseNumber(&got, i, &file.source.dictionary.variables[0]), ValueOf(first + i + 1))
                    << row.name << ", batch " << k << ", row " << i;
        }
        CloseCaseBatch(&again);
        CloseCaseBatch(&file.batch);
    }
}

/* A reader that stops early, after a few batches or none: the threads, waiting for a free
   slot or decoding, are stopped and joined, and the batch is the caller's again. */
TEST(BatchRing, StopsWhereverTheReaderLeavesIt)
{
    for (int32_t compression : {0, 1}) {
        for (int taken : {0, 1, 2}) {
            std::string row = std::string(compression == 0 ? "uncompressed" : "bytecode") + ", taken " +
                              std::to_string(taken);
            OpenedFile file;
            Open(&file, compression);
            ASSERT_TRUE(file.opened) << row << ": " << file.batch.fault.text;
            BatchRing ring;
            StartBatchRing(&file.batch, &ring);
            CaseRows rows;
            for (int i = 0; i < taken; i++)
                ASSERT_TRUE(NextRingRows(&ring, &rows)) << row;
            StopBatchRing(&ring);
            StopBatchRing(&ring);
            EXPECT_FALSE(NextRingRows(&ring, &rows)) << row;
            EXPECT_EQ(file.batch.fault.kind, DATA_FAULT_NONE) << row << ": " << file.batch.fault.text;
            EXPECT_LT(file.batch.first_case + file.batch.count, kCases) << row;
            CloseCaseBatch(&file.batch);
        }
    }
}

/* What a digest saw of each batch, kept for its slot. */
struct SeenBatch {
    int64_t first_case;
    int64_t count;
    double sum;
};

struct SeenBySlot {
    const DictionaryVariable *variable;
    SeenBatch slots[BATCH_RING_MOST_SLOTS];
};

static void SumBatch(const CaseRows *rows, int slot, int, void *context)
{
    SeenBySlot *seen = (SeenBySlot *)context;
    double sum = 0;
    for (int64_t i = 0; i < rows->count; i++)
        sum += CaseNumber(rows, i, seen->variable);
    seen->slots[slot] = SeenBatch{rows->first_case, rows->count, sum};
}

/* A digest whose reader takes only what it left: every batch digested once, by whichever
   thread decoded it, and handed to the reader in order, to the end of the cases. */
TEST(BatchRing, ADigestReadByWhatItLeftSeesEveryBatchOnceInOrder)
{
    for (int32_t compression : {DATA_UNCOMPRESSED, DATA_BYTECODE, DATA_ZLIB}) {
        for (int workers : {1, 3, (int)BATCH_RING_MOST_WORKERS}) {
            std::string row = std::string(compression == 0 ? "uncompressed" : compression == 1 ? "bytecode" : "zlib") +
                              ", " + std::to_string(workers) + " workers";
            OpenedFile file;
            Open(&file, compression);
            ASSERT_TRUE(file.opened) << row << ": " << file.batch.fault.text;
            SeenBySlot seen;
            seen.variable = &file.source.dictionary.variables[0];
            const RingDigest digest = {SumBatch, &seen};
            RingOptions options = {workers, &digest, true};
            BatchRing ring;
            StartBatchRingWith(&file.batch, &options, &ring);
            CaseRows rows;
            int64_t next = 0;
            while (NextRingRows(&ring, &rows)) {
                const SeenBatch &batch = seen.slots[RingSlotOf(&ring)];
                ASSERT_EQ(batch.first_case, next) << row;
                ASSERT_EQ(batch.count, rows.count) << row << ", batch from case " << next;
                double sum = 0;
                for (int64_t c = next + 1; c <= next + rows.count; c++)
                    sum += ValueOf(c);
                ASSERT_EQ(batch.sum, sum) << row << ", batch from case " << next;
                next += rows.count;
            }
            StopBatchRing(&ring);
            EXPECT_EQ(next, kCases) << row;
            EXPECT_TRUE(file.batch.finished) << row << ": " << file.batch.fault.text;
            EXPECT_EQ(file.batch.first_case, kCases) << row;
            CloseCaseBatch(&file.batch);
        }
    }
}

}  // namespace
