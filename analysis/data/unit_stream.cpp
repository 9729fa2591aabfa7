#include "data/unit_stream.h"

#include <float.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "data/byte_lanes.h"
#include "data/view_copy.h"
#include "platform/fault_guard.h"
#include "sav/byte_reader.h"
#include "sav/offset_format.h"

enum {
    GROUP_SIZE = SAV_COMMAND_GROUP_SIZE,
    NO_GROUP = GROUP_SIZE,
    /* The bytes of a group not yet decoded when a buffer runs out: its commands and raw
       units at most; they move to the front of the buffer before it is refilled. */
    CARRY_SIZE = GROUP_SIZE + GROUP_SIZE * UNIT_SIZE,
    /* Bytecode is mostly decoded straight from the mapping; the buffer takes the bytes
       around what that way can't take (padding, the end, a batch's last units), a few
       pages at a time. */
    CHUNK_SIZE = 4 << 10,
    COMMAND_PADDING = SAV_COMMAND_PADDING,
    COMMAND_END = SAV_COMMAND_END,
    COMMAND_RAW = SAV_COMMAND_RAW,
    COMMAND_BLANKS = SAV_COMMAND_BLANKS,
    COMMAND_SYSMIS = SAV_COMMAND_SYSMIS,
    /* Decoding steps besides the unit kinds. */
    STEP_SKIP = 4,
    STEP_END = 5
};

static const uint64_t kBlanks = 0x2020202020202020ull;

static uint64_t DoubleBits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

/* Where a stream offset lies, in words: the file offset, or for zlib data the block. */
static void SetPositionFault(UnitStream *stream, int kind, int64_t case_number, uint64_t stream_offset,
                             const char *what)
{
    if (stream->layout.compression == DATA_ZLIB) {
        uint32_t block = (uint32_t)(stream_offset / stream->zlib.block_size);
        SetDataFault(&stream->fault, kind, case_number, stream_offset, (int32_t)block,
                     "%s at byte %llu of the inflated data (zlib block %lu)", what,
                     (unsigned long long)stream_offset, (unsigned long)block);
    } else {
        SetDataFault(&stream->fault, kind, case_number, stream_offset, -1, "%s at offset " OFFSET_FORMAT, what,
                     (unsigned long long)stream_offset);
    }
}

static uint64_t StreamPosition(const UnitStream *stream)
{
    return stream->buffer_stream_offset + stream->begin;
}

/* As OpenUnitStream; zlib's blocks inflated ahead by threads only when ahead is true. */
static bool OpenStream(const unsigned char *view, uint64_t size, const DataLayout *layout, bool ahead,
                       UnitStream *stream)
{
    stream->view = view;
    stream->view_size = size < layout->file_size ? size : layout->file_size;
    stream->layout = *layout;
    memset(&stream->zlib, 0, sizeof stream->zlib);
    stream->begin = 0;
    stream->end = 0;
    stream->buffer_stream_offset = layout->compression == DATA_ZLIB ? 0 : layout->data_start;
    stream->next_source_offset = layout->data_start;
    stream->source_done = false;
    stream->inflater.stream = NULL;
    stream->prefetch = NULL;
    stream->command_index = NO_GROUP;
    stream->command_offset = 0;
    stream->cases_read = 0;
    stream->end_offset = 0;
    stream->finished = false;
    stream->tell_at = 0;
    memset(&stream->fault, 0, sizeof stream->fault);

    if (layout->case_units <= 0) {
        SetDataFault(&stream->fault, DATA_FAULT_LAYOUT, 0, layout->data_start, -1,
                     "the dictionary describes no variables, so the data can't be read");
        return false;
    }
    if (layout->data_start > stream->view_size) {
        SetDataFault(&stream->fault, DATA_FAULT_LAYOUT, 0, layout->data_start, -1,
                     "the data would start at offset " OFFSET_FORMAT ", past the end of the file",
                     (unsigned long long)layout->data_start);
        return false;
    }
    /* No more room than the data can fill: a chunk, or the largest block. */
    uint64_t data_bytes = stream->view_size - layout->data_start;
    uint64_t buffer_size = data_bytes < (uint64_t)CHUNK_SIZE ? data_bytes : (uint64_t)CHUNK_SIZE;
    switch (layout->compression) {
    case DATA_UNCOMPRESSED:
        /* its units go from the view to the reader's, or are read where they lie: room
           between would be made and cleared for each small file of an archive for nothing */
        return true;
    case DATA_BYTECODE:
        break;
    case DATA_ZLIB:
        if (!ReadZlibLayout(view, stream->view_size, layout->data_start, layout->bias, layout->big_endian, &stream->zlib,
                            &stream->fault))
            return false;
        buffer_size = stream->zlib.largest_block;
        stream->next_source_offset = 0;
        if (ahead && stream->zlib.block_count > 1)
            stream->prefetch = StartZlibPrefetch(view, stream->view_size, &stream->zlib);
        break;
    default:
        SetDataFault(&stream->fault, DATA_FAULT_LAYOUT, 0, 0, -1, "the header's compression field holds %ld",
                     (long)layout->compression);
        return false;
    }
    try {
        stream->buffer.resize(CARRY_SIZE + buffer_size);
    } catch (const std::bad_alloc &) {
        SetDataFault(&stream->fault, DATA_FAULT_MEMORY, 0, layout->data_start, -1, "no memory to read the data");
        return false;
    }
    return true;
}

bool OpenUnitStream(const unsigned char *view, uint64_t size, const DataLayout *layout, UnitStream *stream)
{
    return OpenStream(view, size, layout, true, stream);
}

/* Tells the stream's reading how far it has come, once it has come far enough. */
static void TellReading(UnitStream *stream)
{
    if (stream->reading.reached == NULL)
        return;
    uint64_t reached = UnitStreamReached(stream);
    if (reached < stream->tell_at)
        return;
    stream->tell_at = reached + UNIT_STREAM_TOLD_BYTES;
    stream->reading.reached(reached, stream->reading.context);
}

/* Moves the undecoded tail to the front and appends the next chunk of the file or the
   next inflated block. False when nothing more came: the source is done, or faulted. */
static bool Refill(UnitStream *stream)
{
    if (stream->source_done || stream->fault.kind != DATA_FAULT_NONE)
        return false;
    uint64_t tail = stream->end - stream->begin;
    memmove(stream->buffer.data(), stream->buffer.data() + stream->begin, (size_t)tail);
    stream->buffer_stream_offset += stream->begin;
    stream->begin = 0;
    stream->end = tail;
    uint64_t room = stream->buffer.size() - tail;
    if (stream->layout.compression != DATA_ZLIB) {
        uint64_t left = stream->view_size - stream->next_source_offset;
        uint64_t count = left < room ? left : room;
        bool fits = false;
        if (count == 0 || !CopyFromView(stream->view, stream->view_size, stream->next_source_offset,
                                        stream->buffer.data() + tail, count, &stream->fault, &fits)) {
            stream->source_done = true;
            return false;
        }
        stream->next_source_offset += count;
        stream->end += count;
        TellReading(stream);
        return true;
    }
    if (stream->next_source_offset >= stream->zlib.block_count) {
        stream->source_done = true;
        return false;
    }
    uint32_t index = (uint32_t)stream->next_source_offset;
    uint64_t length = 0;
    bool inflated;
    if (stream->prefetch != NULL) {
        inflated = TakeZlibBlock(stream->prefetch, index, stream->buffer.data() + tail, &length, &stream->fault);
    } else {
        ZlibBlock block;
        inflated = ReadZlibBlock(stream->view, stream->view_size, &stream->zlib, index, &block, &stream->fault) &&
                   InflateZlibBlockFromView(&stream->inflater, stream->view, stream->view_size, &block, index,
                                            stream->buffer.data() + tail, &stream->fault);
        if (inflated)
            length = block.inflated_size;
    }
    if (!inflated) {
        stream->source_done = true;
        return false;
    }
    stream->next_source_offset++;
    stream->end += length;
    TellReading(stream);
    return true;
}

static bool EnsureBytes(UnitStream *stream, uint64_t need)
{
    while (stream->end - stream->begin < need)
        if (!Refill(stream))
            return false;
    return true;
}

/* A group's eight steps as straight code, where the compiler is told so. */
#if defined(__GNUC__)
#define UNROLL_GROUP _Pragma("GCC unroll 8")
#else
#define UNROLL_GROUP
#endif

/* The bits set in a pattern of eight: how many, and the byte offset in a group's units of
   each, lowest first; past the last of them, the offset of the unit after the group. */
struct BitPlaces {
    unsigned char count;
    unsigned char offset[GROUP_SIZE];
};

/* The step and the unit that each bytecode command stands for, made for each reading of
   a stream, and the places of the bits of every pattern of a group's eight commands. */
struct CommandTable {
    unsigned char step[256];
    unsigned char unit[256][UNIT_SIZE];
    const BitPlaces *places;   /* 256 patterns */
};

/* A unit as the file's raw units hold it, in the file's order, so that every number
   of the stream, raw or from a command, reads alike. */
static void StoreU64(uint64_t value, bool big, unsigned char *p)
{
    for (int i = 0; i < UNIT_SIZE; i++)
        p[big ? UNIT_SIZE - 1 - i : i] = (unsigned char)(value >> (8 * i));
}

struct PatternPlaces {
    BitPlaces places[256];
};

static PatternPlaces MakePatternPlaces()
{
    PatternPlaces table;
    for (unsigned pattern = 0; pattern < 256; pattern++) {
        BitPlaces *places = &table.places[pattern];
        memset(places->offset, GROUP_SIZE * UNIT_SIZE, sizeof places->offset);
        places->count = 0;
        for (unsigned bit = 0; bit < GROUP_SIZE; bit++)
            if (pattern & (1u << bit))
                places->offset[places->count++] = (unsigned char)(bit * UNIT_SIZE);
    }
    return table;
}

static void FillCommandTable(double bias, bool big, CommandTable *table)
{
    static const PatternPlaces kPatternPlaces = MakePatternPlaces();
    table->places = kPatternPlaces.places;
    for (int c = 0; c < 256; c++) {
        table->step[c] = UNIT_NUMBER;
        StoreU64(DoubleBits((double)c - bias), big, table->unit[c]);
    }
    table->step[COMMAND_PADDING] = STEP_SKIP;
    table->step[COMMAND_END] = STEP_END;
    table->step[COMMAND_RAW] = UNIT_RAW;
    table->step[COMMAND_BLANKS] = UNIT_BLANKS;
    StoreU64(kBlanks, big, table->unit[COMMAND_BLANKS]);
    table->step[COMMAND_SYSMIS] = UNIT_SYSMIS;
    StoreU64(DoubleBits(-DBL_MAX), big, table->unit[COMMAND_SYSMIS]);
}

/* The table of a bias and byte order, made once for each thread while they stay the same
   (every writer's bias is 100): a reading of a few cases took longer making it than
   decoding. */
static void MakeCommandTable(double bias, bool big, CommandTable *table)
{
    static thread_local CommandTable t_table;
    static thread_local uint64_t t_bias_bits;
    static thread_local bool t_big;
    static thread_local bool t_made = false;
    if (!t_made || t_bias_bits != DoubleBits(bias) || t_big != big) {
        FillCommandTable(bias, big, &t_table);
        t_bias_bits = DoubleBits(bias);
        t_big = big;
        t_made = true;
    }
    *table = t_table;
}

/* The high bits of a word's bytes as the eight bits of a pattern, byte i as bit i: one
   multiplication moves each to its place in the top byte. */
static unsigned BytePattern(uint64_t highs)
{
    return (unsigned)(((highs >> 7) * 0x0102040810204080ull) >> 56);
}

/* The kinds of a group's eight commands, a byte each, with none of them the end code and
   raw_bytes the high bits of its raw ones: mostly numbers (UNIT_NUMBER) and raw units
   (UNIT_RAW), with padding's kind written over by the next group's. Blanks (254) and
   system-missing (255) take the kind of their low two bits, UNIT_BLANKS and UNIT_SYSMIS. */
static uint64_t GroupKinds(uint64_t word, uint64_t raw_bytes)
{
    uint64_t kinds = kLaneOnes ^ (raw_bytes >> 7);
    uint64_t high_codes = ((word & kLaneLows) + kLaneOnes * 2) & word & kLaneHighs;   /* the bytes from 254 on */
    if (high_codes == 0)
        return kinds;
    uint64_t code_bytes = (high_codes >> 7) * 0xFF;
    return (kinds & ~code_bytes) | (word & code_bytes & (kLaneOnes * 3));
}

/* The command of a bytecode group that holds the unit left units past the one at from:
   padding holds none and is passed over. The caller knows the group holds that unit. */
static int CommandHoldingUnit(const unsigned char *group, int from, uint64_t left)
{
    for (int i = from;; i++) {
        if (group[i] == COMMAND_PADDING)
            continue;
        if (left == 0)
            return i;
        left--;
    }
}

/* Why the stream stopped before its limit. */
enum StreamStop { STOP_NONE, STOP_END, STOP_FAULT };

/*
 * A group that the data end inside. Harmless when nothing in it but padding, and when
 * it holds the end code with no raw unit before it (a writer that leaves out the
 * padding after the end code): the group is then completed with padding and decoded.
 * Anything else is a group cut short.
 */
static int EndInsideGroup(UnitStream *stream, int64_t case_number)
{
    if (stream->fault.kind != DATA_FAULT_NONE)
        return STOP_FAULT;
    bool only_padding = true;
    for (uint64_t i = stream->begin; i < stream->end; i++) {
        unsigned char command = stream->buffer[i];
        if (command == COMMAND_RAW) {
            only_padding = false;
            break;
        }
        if (command == COMMAND_END) {
            memset(stream->buffer.data() + stream->end, COMMAND_PADDING,
                   (size_t)(GROUP_SIZE - (stream->end - stream->begin)));
            stream->end = stream->begin + GROUP_SIZE;
            return STOP_NONE;
        }
        only_padding = only_padding && command == COMMAND_PADDING;
    }
    if (only_padding)
        return STOP_END;
    SetPositionFault(stream, DATA_FAULT_CUT_GROUP, case_number, StreamPosition(stream),
                     "the data end inside a group of bytecode commands");
    return STOP_FAULT;
}

/* Whole groups decoded straight from bytes that hold each group's commands and raw
   units: a group with the end code stops it, as do the end of the bytes short of the
   most a group can take and room for fewer than a group's units. It owns nothing and
   keeps its progress in volatile fields, so it can run on the mapping under the fault
   guard, where an unreadable page leaves done_units and done_bytes at the last whole
   group. */
struct GroupRun {
    const unsigned char *bytes;
    uint64_t size;
    const CommandTable *table;
    unsigned char *units;
    unsigned char *kinds;
    uint64_t max_units;
    volatile uint64_t done_units;
    volatile uint64_t done_bytes;
};

/* A group whose padding, if any, comes after its other commands, as writers pad the last
   group of a case, or of the data: without a branch on any command, which would be
   mispredicted as raw units and commands mix. Every command's unit from the table is
   written, and over it each raw unit at its place, eight of them always (the bytes hold a
   group's worth past the commands): those past the group's raw units land on the unit
   after the group, as do the units of its padding, and the next group writes over them.
   Returns the units the group holds. */
static uint64_t DecodeTrailingPadded(const unsigned char *p, const CommandTable *table, uint64_t raw_bytes,
                                     unsigned padding, unsigned char *units, unsigned char *kinds)
{
    UNROLL_GROUP
    for (int i = 0; i < GROUP_SIZE; i++)
        memcpy(units + i * UNIT_SIZE, table->unit[p[i]], UNIT_SIZE);
    const unsigned char *raw = p + GROUP_SIZE;
    const BitPlaces *places = &table->places[BytePattern(raw_bytes)];
    UNROLL_GROUP
    for (int k = 0; k < GROUP_SIZE; k++)
        memcpy(units + (size_t)places->offset[k], raw + k * UNIT_SIZE, UNIT_SIZE);
    /* byte i of the word is command i's kind, as LoadU64 read command i from byte i */
    uint64_t group_kinds = GroupKinds(LoadU64(p), raw_bytes);
    memcpy(kinds, &group_kinds, sizeof group_kinds);
    return GROUP_SIZE - table->places[padding].count;
}

/* Any group, a command at a time, without a branch on the kind: both candidate units are
   loaded and one kept by a mask; padding's unit is written and then written over. *units
   gets the units it holds; returns the bytes it takes. */
static uint64_t DecodeGroupByCommand(const unsigned char *p, const CommandTable *table, unsigned char *units,
                                     unsigned char *kinds, uint64_t *produced)
{
    const unsigned char *raw = p + GROUP_SIZE;
    uint64_t u = 0;
    UNROLL_GROUP
    for (int i = 0; i < GROUP_SIZE; i++) {
        unsigned command = p[i];
        unsigned step = table->step[command];
        uint64_t is_raw = step == UNIT_RAW;
        uint64_t from_table = LoadU64(table->unit[command]), from_raw = LoadU64(raw);
        uint64_t value = from_table ^ ((from_table ^ from_raw) & (0 - is_raw));
        memcpy(units + u * UNIT_SIZE, &value, UNIT_SIZE);
        raw += is_raw * UNIT_SIZE;
        kinds[u] = (unsigned char)step;
        u += step != STEP_SKIP;
    }
    *produced = u;
    return (uint64_t)(raw - p);
}

/* Whether the padding of a pattern, if any, is its highest bits: adding its lowest bit
   then carries out of all of them. */
static bool PaddingTrails(unsigned padding)
{
    return ((padding + (padding & (0u - padding))) & 0xFFu) == 0;
}

static void DecodeGroups(void *context)
{
    GroupRun *run = (GroupRun *)context;
    const unsigned char *start = run->bytes, *p = run->bytes, *end = run->bytes + run->size;
    const CommandTable *table = run->table;
    unsigned char *units = run->units, *kinds = run->kinds;
    uint64_t u = 0, max_units = run->max_units;
    while (max_units - u >= GROUP_SIZE && (uint64_t)(end - p) >= (uint64_t)CARRY_SIZE) {
        uint64_t word = LoadU64(p);
        if (HoldsEnd(word))
            break;
        uint64_t raw_bytes = BytesEqual(word, COMMAND_RAW);
        unsigned padding = BytePattern(BytesEqual(word, COMMAND_PADDING));
        /* the short way writes the unit after the group too */
        if (max_units - u > GROUP_SIZE && PaddingTrails(padding)) {
            u += DecodeTrailingPadded(p, table, raw_bytes, padding, units + u * UNIT_SIZE, kinds + u);
            /* the next group's place, counted apart from the pattern so that it waits on less */
            p += GROUP_SIZE + MarkedBytes(raw_bytes) * UNIT_SIZE;
        } else {
            uint64_t produced = 0;
            p += DecodeGroupByCommand(p, table, units + u * UNIT_SIZE, kinds + u, &produced);
            u += produced;
        }
        run->done_units = u;
        run->done_bytes = (uint64_t)(p - start);
    }
}

/* A run over size bytes into the units left. */
static void StartGroupRun(const unsigned char *bytes, uint64_t size, const CommandTable *table, unsigned char *units,
                          unsigned char *kinds, uint64_t units_left, GroupRun *run)
{
    run->bytes = bytes;
    run->size = size;
    run->table = table;
    run->units = units;
    run->kinds = kinds;
    run->max_units = units_left;
    run->done_units = 0;
    run->done_bytes = 0;
}

/* Whole groups decoded from the mapping itself, which spares copying them into the
   buffer first. The few bytes left in the buffer, too few for the buffered short way,
   are dropped: the mapping still holds them. A page that can't be read ends the run at
   the last whole group; the buffered way then meets the fault and reports it. */
static uint64_t DecodeGroupsFromView(UnitStream *stream, const CommandTable *table, unsigned char *units,
                                     unsigned char *kinds, uint64_t units_left)
{
    uint64_t tail = stream->end - stream->begin;
    if (stream->layout.compression == DATA_ZLIB || tail >= (uint64_t)CARRY_SIZE ||
        stream->fault.kind != DATA_FAULT_NONE)
        return 0;
    uint64_t position = stream->next_source_offset - tail;
    if (stream->view_size - position < (uint64_t)CARRY_SIZE || units_left < GROUP_SIZE)
        return 0;
    stream->end = stream->begin;
    stream->next_source_offset = position;
    stream->source_done = false;
    /* A run ends within so many bytes, as if the mapping ended there, so that the reading
       is told within a long run of padding too; the next goes on from where it ended. */
    uint64_t span = stream->view_size - position;
    if (span > UNIT_STREAM_TOLD_BYTES)
        span = UNIT_STREAM_TOLD_BYTES;
    GroupRun run;
    StartGroupRun(stream->view + position, span, table, units, kinds, units_left, &run);
    uint64_t fault_offset = 0;
    RunWithFaultGuard(stream->view, stream->view_size, DecodeGroups, &run, &fault_offset);
    /* The buffer stays empty and ends where the mapping's bytes were taken up to. */
    stream->next_source_offset += run.done_bytes;
    stream->buffer_stream_offset += run.done_bytes;
    TellReading(stream);
    return run.done_units;
}

/*
 * Decodes bytecode into up to limit units; *produced counts them. offsets, when given,
 * gets each unit's stream offset: its command byte, or its raw bytes.
 */
static int DecodeBytecode(UnitStream *stream, const CommandTable *table, unsigned char *units, unsigned char *kinds,
                          uint64_t *offsets, uint64_t limit, uint64_t *produced)
{
    uint64_t u = 0;
    int stop = STOP_NONE;
    int64_t units_per_case = stream->layout.case_units;
    while (u < limit) {
        /* Whole groups with their raw units at hand go the short way, from the buffer and
           then from the mapping; the end code, the end of the data and a batch's last
           units go one at a time. */
        if (offsets == NULL && stream->command_index == NO_GROUP) {
            GroupRun run;
            StartGroupRun(stream->buffer.data() + stream->begin, stream->end - stream->begin, table,
                          units + u * UNIT_SIZE, kinds + u, limit - u, &run);
            DecodeGroups(&run);
            stream->begin += run.done_bytes;
            u += run.done_units;
            u += DecodeGroupsFromView(stream, table, units + u * UNIT_SIZE, kinds + u, limit - u);
        }
        if (u >= limit)
            break;
        if (stream->command_index == NO_GROUP) {
            if (!EnsureBytes(stream, GROUP_SIZE)) {
                stream->end_offset = StreamPosition(stream) + (stream->end - stream->begin);
                stop = EndInsideGroup(stream, stream->cases_read + (int64_t)(u / units_per_case) + 1);
                if (stop != STOP_NONE)
                    break;
            }
            memcpy(stream->commands, stream->buffer.data() + stream->begin, GROUP_SIZE);
            stream->command_offset = StreamPosition(stream);
            stream->begin += GROUP_SIZE;
            stream->command_index = 0;
        }
        int index = stream->command_index++;
        unsigned char command = stream->commands[index];
        unsigned char step = table->step[command];
        if (step == STEP_SKIP)
            continue;
        if (step == STEP_END) {
            stream->end_offset = stream->command_offset + (uint64_t)index;
            stop = STOP_END;
            break;
        }
        if (step == UNIT_RAW) {
            if (stream->end - stream->begin < UNIT_SIZE && !EnsureBytes(stream, UNIT_SIZE)) {
                if (stream->fault.kind == DATA_FAULT_NONE)
                    SetPositionFault(stream, DATA_FAULT_CUT_UNIT,
                                     stream->cases_read + (int64_t)(u / units_per_case) + 1, StreamPosition(stream),
                                     "the data end inside a raw unit");
                stop = STOP_FAULT;
                break;
            }
            if (offsets != NULL)
                offsets[u] = StreamPosition(stream);
            memcpy(units + u * UNIT_SIZE, stream->buffer.data() + stream->begin, UNIT_SIZE);
            stream->begin += UNIT_SIZE;
        } else {
            if (offsets != NULL)
                offsets[u] = stream->command_offset + (uint64_t)index;
            memcpy(units + u * UNIT_SIZE, table->unit[command], UNIT_SIZE);
        }
        kinds[u] = step;
        u++;
    }
    *produced = u;
    return stop;
}

/* Uncompressed data: the units are the bytes, copied out case by case; left where they
   lie when units is NULL, and their kinds, all raw, unwritten when kinds is. */
static int DecodeUncompressed(UnitStream *stream, unsigned char *units, unsigned char *kinds, uint64_t *offsets,
                              uint64_t limit, uint64_t *produced)
{
    uint64_t case_bytes = (uint64_t)stream->layout.case_units * UNIT_SIZE;
    uint64_t position = stream->next_source_offset;
    uint64_t left = stream->view_size - position;
    uint64_t count = limit;
    int stop = STOP_NONE;
    if (left / UNIT_SIZE < count) {
        count = left / case_bytes * (uint64_t)stream->layout.case_units;
        stop = STOP_END;
    }
    bool fits = false;
    if (count > 0 && units != NULL &&
        !CopyFromView(stream->view, stream->view_size, position, units, count * UNIT_SIZE, &stream->fault, &fits)) {
        *produced = 0;
        return STOP_FAULT;
    }
    if (offsets != NULL)
        for (uint64_t i = 0; i < count; i++)
            offsets[i] = position + i * UNIT_SIZE;
    if (kinds != NULL)
        memset(kinds, UNIT_RAW, (size_t)count);
    stream->next_source_offset = position + count * UNIT_SIZE;
    *produced = count;
    if (stop == STOP_END && stream->next_source_offset != stream->view_size) {
        int64_t case_number = stream->cases_read + (int64_t)(count / (uint64_t)stream->layout.case_units) + 1;
        uint64_t cut = stream->view_size - stream->next_source_offset;
        char what[96];
        snprintf(what, sizeof what, "the data end %llu bytes into a case of %llu bytes", (unsigned long long)cut,
                 (unsigned long long)case_bytes);
        SetPositionFault(stream, DATA_FAULT_CUT_CASE, case_number, stream->next_source_offset, what);
        return STOP_FAULT;
    }
    return stop;
}

static int DecodeUnits(UnitStream *stream, const CommandTable *table, unsigned char *units, unsigned char *kinds,
                       uint64_t *offsets, uint64_t limit, uint64_t *produced)
{
    if (stream->layout.compression == DATA_UNCOMPRESSED)
        return DecodeUncompressed(stream, units, kinds, offsets, limit, produced);
    return DecodeBytecode(stream, table, units, kinds, offsets, limit, produced);
}

/* Once the case count is reached the data must end: anything that decodes to another
   unit is a case the file doesn't declare. */
static void CheckNothingFollows(UnitStream *stream, const CommandTable *table)
{
    unsigned char unit[UNIT_SIZE];
    unsigned char kind;
    uint64_t offset = 0;
    uint64_t produced = 0;
    int stop = DecodeUnits(stream, table, unit, &kind, &offset, 1, &produced);
    if (produced == 1) {
        char what[96];
        snprintf(what, sizeof what, "the file says it holds %lld cases, but the data go on",
                 (long long)stream->layout.case_count);
        SetPositionFault(stream, DATA_FAULT_MORE_CASES, stream->cases_read + 1, offset, what);
    } else if (stop != STOP_FAULT) {
        stream->finished = true;
    }
}

static uint64_t EndOffset(const UnitStream *stream)
{
    return stream->layout.compression == DATA_UNCOMPRESSED ? stream->next_source_offset : stream->end_offset;
}

/* The stream's end: whole cases only, and as many as the file says. */
static void CheckEnd(UnitStream *stream, uint64_t partial_units)
{
    if (partial_units != 0) {
        char what[112];
        snprintf(what, sizeof what, "the data end after %llu of the case's %lld units",
                 (unsigned long long)partial_units, (long long)stream->layout.case_units);
        SetPositionFault(stream, DATA_FAULT_CUT_CASE, stream->cases_read + 1, EndOffset(stream), what);
        return;
    }
    int64_t expected = stream->layout.case_count;
    if (expected >= 0 && stream->cases_read < expected) {
        char what[112];
        snprintf(what, sizeof what, "the data end after %lld cases, though the file says it holds %lld",
                 (long long)stream->cases_read, (long long)expected);
        SetPositionFault(stream, DATA_FAULT_FEWER_CASES, stream->cases_read + 1, EndOffset(stream), what);
        return;
    }
    stream->finished = true;
}

static int64_t ReadCasesWithOffsets(UnitStream *stream, unsigned char *units, unsigned char *kinds, uint64_t *offsets,
                                    int64_t max_cases)
{
    if (stream->finished || stream->fault.kind != DATA_FAULT_NONE || max_cases <= 0)
        return 0;
    CommandTable table;
    if (stream->layout.compression != DATA_UNCOMPRESSED)
        MakeCommandTable(stream->layout.bias, stream->layout.big_endian, &table);
    int64_t expected = stream->layout.case_count;
    if (expected >= 0 && stream->cases_read >= expected) {
        CheckNothingFollows(stream, &table);
        return 0;
    }
    if (expected >= 0 && max_cases > expected - stream->cases_read)
        max_cases = expected - stream->cases_read;
    uint64_t units_per_case = (uint64_t)stream->layout.case_units;
    uint64_t produced = 0;
    int stop = DecodeUnits(stream, &table, units, kinds, offsets, (uint64_t)max_cases * units_per_case, &produced);
    int64_t whole = (int64_t)(produced / units_per_case);
    if (stop == STOP_FAULT && stream->fault.case_number == 0)
        stream->fault.case_number = stream->cases_read + whole + 1;
    stream->cases_read += whole;
    if (stop == STOP_END)
        CheckEnd(stream, produced % units_per_case);
    return whole;
}

int64_t ReadCases(UnitStream *stream, unsigned char *units, unsigned char *kinds, int64_t max_cases)
{
    return ReadCasesWithOffsets(stream, units, kinds, NULL, max_cases);
}

int64_t ReadCasesInPlace(UnitStream *stream, int64_t max_cases, const unsigned char **units)
{
    *units = stream->view + stream->next_source_offset;
    return ReadCasesWithOffsets(stream, NULL, NULL, NULL, max_cases);
}

GroupStart FirstGroupStart(const DataLayout *layout)
{
    GroupStart start = {layout->data_start, 0, 0};
    return start;
}

/* The walk over whole groups: the commands read under the fault guard, the progress kept
   in volatile fields, the place found at most once. */
struct GroupWalk {
    const unsigned char *view;
    uint64_t size;
    uint64_t offset;
    int index;
    uint64_t units_left;
    volatile bool found;
    volatile uint64_t found_offset;
    volatile int found_index;
};

static void WalkGroups(void *context)
{
    GroupWalk *walk = (GroupWalk *)context;
    const unsigned char *view = walk->view;
    uint64_t offset = walk->offset, left = walk->units_left;
    int index = walk->index;
    while (walk->size - offset >= (uint64_t)CARRY_SIZE) {
        __builtin_prefetch(view + offset + kWalkPrefetchAhead);
        uint64_t word = LoadU64(view + offset);
        if (HoldsEnd(word))
            return;
        uint64_t padding = BytesEqual(word, COMMAND_PADDING);
        uint64_t units = GROUP_SIZE - MarkedBytes(padding);
        if (index > 0) {
            /* the commands before index are decoded already */
            units = 0;
            for (int i = index; i < GROUP_SIZE; i++)
                units += view[offset + (uint64_t)i] != COMMAND_PADDING;
        }
        if (left < units) {
            walk->found_offset = offset;
            walk->found_index = CommandHoldingUnit(view + offset, index, left);
            walk->found = true;
            return;
        }
        left -= units;
        index = 0;
        offset += GROUP_SIZE + MarkedBytes(BytesEqual(word, COMMAND_RAW)) * UNIT_SIZE;
    }
}

bool SkipUnits(const unsigned char *view, uint64_t size, const DataLayout *layout, const GroupStart *start,
               uint64_t units, GroupStart *next)
{
    uint64_t view_size = size < layout->file_size ? size : layout->file_size;
    if (layout->case_units <= 0 || start->group_offset > view_size)
        return false;
    if (layout->compression == DATA_UNCOMPRESSED) {
        /* the units are the bytes: nothing to walk, only to find there */
        if (units > (view_size - start->group_offset) / UNIT_SIZE)
            return false;
        next->group_offset = start->group_offset + units * UNIT_SIZE;
        next->index = 0;
        next->cases_read = start->cases_read + (int64_t)(units / (uint64_t)layout->case_units);
        return true;
    }
    if (layout->compression != DATA_BYTECODE)
        return false;
    GroupWalk walk;
    walk.view = view;
    walk.size = view_size;
    walk.offset = start->group_offset;
    walk.index = start->index;
    walk.units_left = units;
    walk.found = false;
    walk.found_offset = 0;
    walk.found_index = 0;
    uint64_t fault_offset = 0;
    if (!RunWithFaultGuard(view, view_size, WalkGroups, &walk, &fault_offset) || !walk.found)
        return false;
    next->group_offset = walk.found_offset;
    next->index = walk.found_index;
    next->cases_read = start->cases_read + (int64_t)(units / (uint64_t)layout->case_units);
    return true;
}

/* The zlib data from start on: the block that holds it inflated, the stream standing at
   it, its group's commands taken where it starts inside one. Inflated here, not ahead:
   such a start is for a batch or two. */
static void SeekZlib(UnitStream *stream, const GroupStart *start)
{
    uint64_t block = start->group_offset / stream->zlib.block_size;
    stream->next_source_offset = block;
    stream->buffer_stream_offset = block * stream->zlib.block_size;
    if (!Refill(stream))
        return;
    if (start->group_offset - stream->buffer_stream_offset > stream->end) {
        /* a place past the block's end: no data, so the stream ends short, as said */
        stream->begin = stream->end;
        stream->source_done = true;
        return;
    }
    stream->begin = start->group_offset - stream->buffer_stream_offset;
    if (start->index == 0 || !EnsureBytes(stream, GROUP_SIZE))
        return;
    memcpy(stream->commands, stream->buffer.data() + stream->begin, GROUP_SIZE);
    uint64_t taken = 0;
    for (int i = 0; i < start->index; i++)
        taken += stream->commands[i] == COMMAND_RAW;
    stream->begin += GROUP_SIZE;
    if (!EnsureBytes(stream, taken * UNIT_SIZE))
        return;
    stream->begin += taken * UNIT_SIZE;
    stream->command_index = start->index;
    stream->command_offset = start->group_offset;
}

bool OpenUnitStreamAt(const unsigned char *view, uint64_t size, const DataLayout *layout, const GroupStart *start,
                      UnitStream *stream)
{
    if (!OpenStream(view, size, layout, false, stream))
        return false;
    stream->cases_read = start->cases_read;
    if (layout->compression == DATA_ZLIB) {
        SeekZlib(stream, start);
        return true;
    }
    stream->next_source_offset = start->group_offset;
    stream->buffer_stream_offset = start->group_offset;
    if (start->index == 0)
        return true;
    /* The group's commands as the stream holds them while it works through them, its raw
       units before index already taken. */
    bool fits = false;
    if (!CopyFromView(view, stream->view_size, start->group_offset, stream->commands, GROUP_SIZE, &stream->fault,
                      &fits))
        return true;
    uint64_t taken = 0;
    for (int i = 0; i < start->index; i++)
        taken += stream->commands[i] == COMMAND_RAW;
    stream->command_index = start->index;
    stream->command_offset = start->group_offset;
    stream->next_source_offset = start->group_offset + GROUP_SIZE + taken * UNIT_SIZE;
    stream->buffer_stream_offset = stream->next_source_offset;
    return true;
}

GroupStart StreamPlace(const UnitStream *stream)
{
    GroupStart place;
    bool in_group = stream->command_index != NO_GROUP;
    place.group_offset = in_group ? stream->command_offset : StreamPosition(stream);
    if (stream->layout.compression == DATA_UNCOMPRESSED)
        place.group_offset = stream->next_source_offset;
    place.index = in_group ? stream->command_index : 0;
    place.cases_read = stream->cases_read;
    return place;
}

uint64_t UnitStreamReached(const UnitStream *stream)
{
    if (stream->layout.compression != DATA_ZLIB)
        return stream->next_source_offset;
    const DataLayout &layout = stream->layout;
    if (stream->zlib.block_count == 0 || layout.file_size <= layout.data_start)
        return layout.data_start;
    double share = (double)stream->next_source_offset / (double)stream->zlib.block_count;
    return layout.data_start + (uint64_t)(share * (double)(layout.file_size - layout.data_start));
}

void CloseUnitStream(UnitStream *stream)
{
    StopZlibPrefetch(stream->prefetch);
    stream->prefetch = NULL;
    ReleaseZlibInflater(&stream->inflater);
    std::vector<unsigned char>().swap(stream->buffer);
}

bool LocateUnit(const unsigned char *view, uint64_t size, const DataLayout *layout, uint64_t unit_index,
                uint64_t *offset)
{
    UnitStream *stream = new (std::nothrow) UnitStream();
    if (stream == NULL)
        return false;
    bool found = false;
    if (OpenUnitStream(view, size, layout, stream)) {
        enum { CASES_PER_STEP = 64 };
        uint64_t units_per_case = (uint64_t)layout->case_units;
        std::vector<uint64_t> offsets;
        std::vector<unsigned char> units, kinds;
        try {
            offsets.resize(CASES_PER_STEP * units_per_case);
            units.resize(offsets.size() * UNIT_SIZE);
            kinds.resize(offsets.size());
        } catch (const std::bad_alloc &) {
            offsets.clear();
        }
        uint64_t first = 0;
        while (!offsets.empty()) {
            int64_t cases = ReadCasesWithOffsets(stream, units.data(), kinds.data(), offsets.data(), CASES_PER_STEP);
            if (cases <= 0)
                break;
            uint64_t units = (uint64_t)cases * units_per_case;
            if (unit_index < first + units) {
                *offset = offsets[unit_index - first];
                found = true;
                break;
            }
            first += units;
        }
    }
    CloseUnitStream(stream);
    delete stream;
    return found;
}
