// Where each batch of bytecode starts, found by walkers side by side, against the walk
// from one start to the next.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/batch_starts.h"
#include "data/unit_stream.h"

namespace {

enum { RAW = 253, END = 252, BLANKS = 254, SYSMIS = 255, PADDING = 0, NUMBER = 101 };

/* Past the size from which the walk is split. */
const size_t kDataBytes = 9u << 20;

/* Bytes a walk that starts inside a raw unit misreads: as raw codes, which send it a
   group's worth of units ahead, as the end code, or as padding. */
enum RawBytes { RAW_CODES, END_CODES, ZEROS, MIXED };

struct Generator {
    uint64_t state;
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(state >> 33);
    }
};

void PutRawUnit(RawBytes kind, Generator *random, std::vector<unsigned char> *data)
{
    static const unsigned char kMixed[] = {RAW, END, PADDING, ' ', 'a', NUMBER, BLANKS};
    for (int b = 0; b < 8; b++) {
        unsigned char byte = kind == RAW_CODES ? (unsigned char)RAW : kind == END_CODES ? (unsigned char)END
                                                                                        : (unsigned char)PADDING;
        data->push_back(kind == MIXED ? kMixed[random->Next() % sizeof kMixed] : byte);
    }
}

/* Groups of commands as writers make them: numbers, blanks, system-missing, raw units of
   the kind asked, a group's padding at its end and now and then a group of padding alone;
   at least bytes of them, then the end code when asked. */
std::vector<unsigned char> MakeBytecode(size_t bytes, RawBytes raw, int raw_share, bool end_code, uint64_t seed)
{
    Generator random = {seed};
    std::vector<unsigned char> data;
    data.reserve(bytes + 128);
    while (data.size() < bytes) {
        unsigned char group[8];
        uint32_t roll = random.Next();
        int padded = roll % 23 == 0 ? 8 : roll % 7 == 0 ? (int)(roll >> 8) % 8 : 0;
        int raws = 0;
        for (int i = 0; i < 8; i++) {
            uint32_t pick = random.Next() % 100;
            unsigned char command = pick < (uint32_t)raw_share ? RAW : pick < 80 ? NUMBER : pick < 90 ? BLANKS : SYSMIS;
            group[i] = i >= 8 - padded ? (unsigned char)PADDING : command;
            raws += group[i] == RAW;
        }
        data.insert(data.end(), group, group + 8);
        for (int r = 0; r < raws; r++)
            PutRawUnit(raw, &random, &data);
    }
    if (end_code) {
        unsigned char last[8] = {NUMBER, END, 0, 0, 0, 0, 0, 0};
        data.insert(data.end(), last, last + 8);
    }
    return data;
}

DataLayout LayoutOf(const std::vector<unsigned char> &file, uint64_t data_start, int64_t case_units)
{
    DataLayout layout = {};
    layout.compression = DATA_BYTECODE;
    layout.data_start = data_start;
    layout.file_size = file.size();
    layout.case_units = case_units;
    layout.case_count = -1;
    return layout;
}

/* The starts as the walk from each to the next finds them. */
std::vector<GroupStart> StartsInTurn(const std::vector<unsigned char> &file, const DataLayout &layout,
                                     uint64_t batch_units)
{
    std::vector<GroupStart> starts;
    GroupStart start = FirstGroupStart(&layout);
    for (;;) {
        starts.push_back(start);
        GroupStart next;
        if (!SkipUnits(file.data(), file.size(), &layout, &start, batch_units, &next))
            return starts;
        start = next;
    }
}

std::vector<GroupStart> StartsFound(const std::vector<unsigned char> &file, const DataLayout &layout,
                                    uint64_t batch_units, unsigned walkers, bool *split)
{
    BatchStarts finder;
    BatchStartsPlan plan;
    plan.walkers = walkers;
    OpenBatchStarts(file.data(), file.size(), &layout, batch_units, &plan, &finder);
    *split = finder.split;
    std::vector<GroupStart> starts;
    GroupStart start;
    while (NextBatchStart(&finder, &start))
        starts.push_back(start);
    CloseBatchStarts(&finder);
    return starts;
}

std::string Place(const GroupStart &start)
{
    char text[80];
    snprintf(text, sizeof text, "0x%llX:%d, %lld cases", (unsigned long long)start.group_offset, start.index,
             (long long)start.cases_read);
    return text;
}

/* Every start the same, and the same last one, whatever the bytes a walker starts on. */
TEST(BatchStarts, WalkersSideBySideFindTheStartsOfTheWalkInTurn)
{
    const uint64_t kHeader = 176;
    struct Row {
        const char *name;
        RawBytes raw;
        int raw_share;
        bool end_code;
        size_t cut;        /* bytes of the data kept; 0 all */
        size_t spoil;      /* an end code put in here; 0 none */
    } rows[] = {
        {"numbers alone", MIXED, 0, true, 0, 0},
        {"raw units of raw codes", RAW_CODES, 40, true, 0, 0},
        {"raw units of end codes", END_CODES, 30, true, 0, 0},
        {"raw units of zeros", ZEROS, 50, true, 0, 0},
        {"raw units of mixed bytes", MIXED, 30, true, 0, 0},
        {"raw units alone of raw codes", RAW_CODES, 100, true, 0, 0},
        {"no end code", MIXED, 30, false, 0, 0},
        {"cut inside a group", MIXED, 30, true, (8u << 20) + (1u << 19) + 3, 0},
        {"an end code halfway", MIXED, 30, true, 0, 4u << 20},
        {"an end code in the first part", RAW_CODES, 30, true, 0, 300000},
    };
    for (const Row &row : rows) {
        std::vector<unsigned char> file(kHeader, 'h');
        std::vector<unsigned char> data = MakeBytecode(kDataBytes, row.raw, row.raw_share, row.end_code, 7);
        if (row.cut != 0)
            data.resize(row.cut);
        if (row.spoil != 0) {
            /* the group at or after spoil, walked to from the start, gets the end code */
            size_t at = 0;
            while (at < row.spoil) {
                int raws = 0;
                for (int i = 0; i < 8; i++)
                    raws += data[at + (size_t)i] == RAW;
                at += 8 + 8 * (size_t)raws;
            }
            data[at + 3] = END;
        }
        file.insert(file.end(), data.begin(), data.end());
        for (uint64_t case_units : {39, 8, 61}) {
            uint64_t batch_units = case_units == 39 ? 39 * 2987 : case_units == 8 ? 1000 : 61;
            DataLayout layout = LayoutOf(file, kHeader, (int64_t)case_units);
            std::vector<GroupStart> expected = StartsInTurn(file, layout, batch_units);
            for (unsigned walkers : {2u, 3u, 8u}) {
                std::string name = std::string(row.name) + ", batches of " + std::to_string(batch_units) +
                                   " units, " + std::to_string(walkers) + " walkers";
                bool split = false;
                std::vector<GroupStart> got = StartsFound(file, layout, batch_units, walkers, &split);
                EXPECT_TRUE(split) << name << ": walked in turn";
                ASSERT_EQ(got.size(), expected.size()) << name << ": last start found "
                                                       << Place(got.empty() ? GroupStart() : got.back())
                                                       << ", in turn " << Place(expected.back());
                for (size_t k = 0; k < got.size(); k++) {
                    ASSERT_EQ(Place(got[k]), Place(expected[k])) << name << ", batch " << k;
                }
            }
        }
    }
}

/* Short data, one walker or no bytecode: each start walked to from the one before. */
TEST(BatchStarts, ShortDataOrOneWalkerWalkFromStartToStart)
{
    std::vector<unsigned char> data = MakeBytecode(kDataBytes, MIXED, 30, true, 11);
    std::vector<unsigned char> small(data.begin(), data.begin() + (1 << 20));
    struct Row {
        const char *name;
        const std::vector<unsigned char> *file;
        int32_t compression;
        unsigned walkers;
    } rows[] = {
        {"a mebibyte", &small, DATA_BYTECODE, 8},
        {"one walker", &data, DATA_BYTECODE, 1},
        {"uncompressed", &data, DATA_UNCOMPRESSED, 8},
    };
    for (const Row &row : rows) {
        DataLayout layout = LayoutOf(*row.file, 0, 13);
        layout.compression = row.compression;
        std::vector<GroupStart> expected = StartsInTurn(*row.file, layout, 13 * 500);
        bool split = true;
        std::vector<GroupStart> got = StartsFound(*row.file, layout, 13 * 500, row.walkers, &split);
        EXPECT_FALSE(split) << row.name;
        ASSERT_EQ(got.size(), expected.size()) << row.name;
        for (size_t k = 0; k < got.size(); k++)
            ASSERT_EQ(Place(got[k]), Place(expected[k])) << row.name << ", batch " << k;
    }
}

/* Closed after a few starts or none, its walkers stop and are waited for. */
TEST(BatchStarts, ClosedPartWayItsWalkersStop)
{
    std::vector<unsigned char> data = MakeBytecode(kDataBytes, MIXED, 30, true, 13);
    DataLayout layout = LayoutOf(data, 0, 39);
    for (int taken : {0, 1, 5}) {
        BatchStarts finder;
        BatchStartsPlan plan;
        plan.walkers = 8;
        OpenBatchStarts(data.data(), data.size(), &layout, 39 * 2987, &plan, &finder);
        GroupStart start;
        for (int k = 0; k < taken; k++)
            ASSERT_TRUE(NextBatchStart(&finder, &start)) << taken << " taken, start " << k;
        CloseBatchStarts(&finder);
        CloseBatchStarts(&finder);
        for (size_t p = 0; p < finder.part_count; p++)
            EXPECT_FALSE(finder.parts[p].thread.joinable()) << taken << " taken, part " << p;
    }
}

}  // namespace
