#include <string.h>

#include <random>

#include <gtest/gtest.h>

#include "sav_fixture.h"
#include "sav/termination_scan.h"

namespace {

const unsigned char kRecord[8] = {0xE7, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

/* The plain scan: every offset in turn, all eight bytes. */
bool ScanByteByByte(const Bytes &bytes, uint32_t from, uint32_t *offset)
{
    for (uint64_t p = from; p + sizeof kRecord <= bytes.size(); p++) {
        if (memcmp(bytes.data() + p, kRecord, sizeof kRecord) == 0) {
            *offset = (uint32_t)p;
            return true;
        }
    }
    return false;
}

void Put(Bytes *bytes, size_t at, const unsigned char *pattern, size_t count)
{
    for (size_t i = 0; i < count && at + i < bytes->size(); i++)
        (*bytes)[at + i] = pattern[i];
}

struct ScanRow {
    const char *name;
    size_t size;
    uint32_t from;
    long record_at;      /* -1: no record written */
    size_t record_bytes; /* how much of the record is written there */
    bool found;
    uint32_t offset;
};

TEST(FindTerminationRecord, Edges)
{
    const ScanRow rows[] = {
        {"record at the start offset", 200, 176, 176, 8, true, 176},
        {"record one byte before the start is not seen", 200, 176, 175, 8, false, 0},
        {"record at an odd offset", 200, 176, 181, 8, true, 181},
        {"record in the last eight bytes", 200, 176, 192, 8, true, 192},
        {"record cut by the end of the bytes", 200, 176, 193, 7, false, 0},
        {"seven of eight bytes only", 200, 176, 180, 7, false, 0},
        {"start beyond the last possible offset", 200, 193, 192, 8, false, 0},
        {"fewer than eight bytes", 7, 0, 0, 7, false, 0},
        {"exactly eight bytes", 8, 0, 0, 8, true, 0},
    };
    for (const ScanRow &row : rows) {
        Bytes bytes(row.size, 0x11);
        if (row.record_at >= 0)
            Put(&bytes, (size_t)row.record_at, kRecord, row.record_bytes);
        uint32_t offset = 0xFFFFFFFFu;
        bool found = FindTerminationRecord(bytes.data(), (uint32_t)bytes.size(), row.from, &offset);
        EXPECT_EQ(found, row.found) << row.name;
        if (found && row.found) {
            EXPECT_EQ(offset, row.offset) << row.name << ": got " << Hex(offset) << ", expected " << Hex(row.offset);
        }
    }
}

/*
 * Random dictionaries full of near misses: bytes drawn mostly from those of the
 * record itself, with cut and whole records planted at random, so that the first
 * byte E7 turns up often where the rest doesn't follow.
 */
TEST(FindTerminationRecord, SameOffsetAsTheByteByByteScan)
{
    std::mt19937 generator(0x7E57u);
    const unsigned char alphabet[] = {0xE7, 0x03, 0x00, 0x00, 0x00, 0xE7, 0x12, 0xFF};
    int found_count = 0;
    for (int trial = 0; trial < 20000; trial++) {
        size_t size = 184 + generator() % 600;
        Bytes bytes(size);
        for (unsigned char &b : bytes)
            b = alphabet[generator() % sizeof alphabet];
        int plants = (int)(generator() % 4);
        for (int i = 0; i < plants; i++)
            Put(&bytes, generator() % size, kRecord, 1 + generator() % sizeof kRecord);
        uint32_t from = (uint32_t)(generator() % (size + 2));

        uint32_t expected = 0, got = 0;
        bool expected_found = ScanByteByByte(bytes, from, &expected);
        bool got_found = FindTerminationRecord(bytes.data(), (uint32_t)size, from, &got);
        ASSERT_EQ(got_found, expected_found) << "trial " << trial << ", size " << size << ", from " << from;
        if (expected_found) {
            found_count++;
            ASSERT_EQ(got, expected) << "trial " << trial << ", size " << size << ", from " << from << ": got "
                                     << Hex(got) << ", expected " << Hex(expected);
        }
    }
    /* Both outcomes must have come up often for the comparison to mean anything. */
    EXPECT_GT(found_count, 2000);
    EXPECT_LT(found_count, 18000);
}

}  // namespace
