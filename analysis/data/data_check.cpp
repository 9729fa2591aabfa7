#include "data/data_check.h"

#include <stdio.h>

#include <system_error>
#include <thread>

#include "data/values_source.h"
#include "platform/fault_guard.h"
#include "sav/byte_reader.h"

enum {
    UNIT_BYTES = 8,
    GROUP_BYTES = 8,
    COMMAND_PADDING = 0,
    COMMAND_END = 252,
    COMMAND_RAW = 253,
    CHECK_TEXT_SIZE = 160
};

/* The count-only walk of bytecode; what it finds is read after a fault too. */
struct BytecodeCount {
    const unsigned char *view;
    uint64_t size;
    uint64_t start;
    volatile uint64_t units;
    volatile bool cut;          /* the data end inside a group or a raw unit */
};

/* One bit, the byte's top one, for each byte of word equal to value; exact, unlike the
   shorter test for a zero byte whose borrow can mark the byte above a match. */
static uint64_t BytesEqual(uint64_t word, unsigned char value)
{
    const uint64_t lows = 0x7F7F7F7F7F7F7F7Full;
    uint64_t x = word ^ (0x0101010101010101ull * value);
    return ~(((x & lows) + lows) | x | lows);
}

/* How many bytes BytesEqual marked: their bits moved down to each byte's lowest, summed
   into the top byte by one multiplication. */
static uint64_t MarkedBytes(uint64_t marks)
{
    return ((marks >> 7) * 0x0101010101010101ull) >> 56;
}

/* The groups before the end code, eight commands a step, as long as the bytes hold the
   most a group can take: every command but padding is a unit, and each raw one is
   followed by its eight bytes. Nothing there can be cut short. */
static uint64_t CountWholeGroups(const unsigned char *view, uint64_t size, uint64_t *position)
{
    enum { MOST_GROUP_BYTES = GROUP_BYTES + GROUP_BYTES * UNIT_BYTES };
    uint64_t units = 0, at = *position;
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    while (size - at >= (uint64_t)MOST_GROUP_BYTES) {
        uint64_t word = LoadU64(view + at);
        if (BytesEqual(word, COMMAND_END) != 0)
            break;
        units += (uint64_t)GROUP_BYTES - MarkedBytes(BytesEqual(word, COMMAND_PADDING));
        /* The next group's place waits on this count, so it takes the short test for a
           zero byte: its borrow marks a byte 0x01 above a match, which for the raw code
           is the end code, ruled out above. */
        uint64_t raw = word ^ (ones * COMMAND_RAW);
        uint64_t raw_marks = (raw - ones) & ~raw & highs;
        /* Eight for each mark, summed into the top byte in one step: no more than 64. */
        at += GROUP_BYTES + (((raw_marks >> 4) * ones) >> 56);
    }
    *position = at;
    return units;
}

static void CountBytecode(void *context)
{
    BytecodeCount *count = (BytecodeCount *)context;
    const unsigned char *view = count->view;
    uint64_t size = count->size;
    uint64_t position = count->start;
    uint64_t units = position <= size ? CountWholeGroups(view, size, &position) : 0;
    bool cut = false;
    while (position < size) {
        uint64_t left = size - position;
        const unsigned char *commands = view + position;
        uint64_t in_group = left < (uint64_t)GROUP_BYTES ? left : (uint64_t)GROUP_BYTES;
        position += in_group;
        bool ended = false;
        for (uint64_t i = 0; i < in_group && !ended; i++) {
            unsigned char command = commands[i];
            if (command == COMMAND_PADDING)
                continue;
            if (command == COMMAND_END) {
                ended = true;
            } else if (command == COMMAND_RAW) {
                if (in_group < GROUP_BYTES || size - position < UNIT_BYTES) {
                    cut = true;
                    ended = true;
                } else {
                    position += UNIT_BYTES;
                    units++;
                }
            } else if (in_group < GROUP_BYTES) {
                /* a last group without its padding must hold the end code */
                bool end_follows = false;
                for (uint64_t k = i; k < in_group; k++)
                    end_follows = end_follows || commands[k] == COMMAND_END;
                cut = cut || !end_follows;
                units++;
            } else {
                units++;
            }
        }
        if (ended)
            break;
    }
    count->units = units;
    count->cut = cut;
}

static void SetMissing(DataCheck *check, const char *format, long long a, long long b)
{
    char text[CHECK_TEXT_SIZE];
    snprintf(text, sizeof text, format, a, b);
    check->cut_short = true;
    check->missing = text;
}

/* Bytes of a mapping (mapped true) are read under the guard; bytes in the caller's own
   memory can't lose a page, and the guard's cost is left out. */
static void CheckData(const unsigned char *view, uint64_t size, bool mapped, DataCheck *check)
{
    *check = DataCheck();
    SavDictionary dictionary;
    if (mapped)
        ReadDictionaryView(view, size, &dictionary);
    else
        ReadDictionaryBytes(view, size, &dictionary);
    if (dictionary.stop != DICTIONARY_COMPLETE || dictionary.case_units <= 0)
        return;
    DataLayout layout = DataLayoutOf(&dictionary, size);
    if (layout.data_start > size)
        return;
    uint64_t units = 0;
    bool cut = false;
    if (layout.compression == DATA_UNCOMPRESSED) {
        uint64_t bytes = size - layout.data_start;
        units = bytes / UNIT_BYTES;
        cut = bytes % UNIT_BYTES != 0;
    } else if (layout.compression == DATA_BYTECODE) {
        BytecodeCount count = {view, size, layout.data_start, 0, false};
        uint64_t fault_offset = 0;
        if (!mapped)
            CountBytecode(&count);
        else if (!RunWithFaultGuard(view, size, CountBytecode, &count, &fault_offset))
            return;
        units = count.units;
        cut = count.cut;
    } else {
        return;
    }
    check->checked = true;
    uint64_t case_units = (uint64_t)layout.case_units;
    long long whole = (long long)(units / case_units);
    if ((cut || units % case_units != 0) && layout.case_count >= 0)
        SetMissing(check, "the data end inside case %lld of the %lld the file says it holds", whole + 1,
                   (long long)layout.case_count);
    else if (cut || units % case_units != 0)
        SetMissing(check, whole == 1 ? "the data end inside case %lld, after %lld whole case"
                                     : "the data end inside case %lld, after %lld whole cases",
                   whole + 1, whole);
    else if (layout.case_count >= 0 && whole < layout.case_count)
        SetMissing(check, whole == 1 ? "the data end after %lld case, though the file says it holds %lld"
                                     : "the data end after %lld cases, though the file says it holds %lld",
                   whole, (long long)layout.case_count);
}

void CheckDataEnd(const unsigned char *view, uint64_t size, DataCheck *check)
{
    CheckData(view, size, true, check);
}

void CheckDataEndOfBytes(const unsigned char *bytes, uint64_t size, DataCheck *check)
{
    CheckData(bytes, size, false, check);
}

/* Starting and joining a thread costs tens of microseconds, as long as the CRCs of a
   file of some hundred kilobytes take: a smaller file is checked after its CRCs, on the
   same thread, so that a folder of many small files isn't slowed down by the check. */
static const uint64_t kSmallestFileCheckedBeside = 1u << 20;

struct BesideCheck {
    DataCheck *check;
    std::thread thread;
    const unsigned char *view;   /* of a small file, checked in FinishCheck */
    uint64_t size;
};

static void StartCheck(const unsigned char *view, uint64_t size, void *context)
{
    BesideCheck *beside = (BesideCheck *)context;
    if (size < kSmallestFileCheckedBeside) {
        beside->view = view;
        beside->size = size;
        return;
    }
    try {
        beside->thread = std::thread(CheckDataEnd, view, size, beside->check);
    } catch (const std::system_error &) {
        /* no thread to spare: the check is left out, the report is not */
    }
}

static void FinishCheck(void *context)
{
    BesideCheck *beside = (BesideCheck *)context;
    if (beside->view != NULL)
        CheckDataEnd(beside->view, beside->size, beside->check);
    if (beside->thread.joinable())
        beside->thread.join();
}

int AnalyzeSavFileCheckingData(const char *path, SavAnalysis *analysis, DataCheck *check)
{
    *check = DataCheck();
    BesideCheck beside;
    beside.check = check;
    beside.view = NULL;
    beside.size = 0;
    SavBesideWork work = {StartCheck, FinishCheck, &beside};
    return AnalyzeSavFileBeside(path, &work, analysis);
}
