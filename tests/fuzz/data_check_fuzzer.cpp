/* The plain report's check of the data's end over arbitrary file bytes. It must stay
   inside the bytes, say the same of a mapping as of a buffer, and agree with the case
   decoder, which reads the same data its own way: a file the check finds whole decodes
   to the cases it says it holds, and one it finds cut short stops the decoder at the
   case the check names. Its walk of bytecode split into parts of any size, each walked
   from a start that may be a raw unit, counts as the walk in one. Its layout, read from
   the records' types and widths alone, leaves unchecked only what the dictionary's reader
   can't read. Taking the decoder's end where it read every case whole, it says what its
   walk says. */
#include <stdio.h>

#include <vector>

#include "data/data_check.h"
#include "data/unit_stream.h"
#include "data/values_source.h"
#include "fuzz_check.h"

static const char kTarget[] = "data_check";

/* Units decoded a call, enough to spare the decoder a call per case of a narrow file. */
enum { UNITS_PER_READ = 4096 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

struct DecodedData {
    int32_t compression;     /* a DataCompression */
    uint64_t data_start;
    int64_t case_units;
    int64_t case_count;      /* the cases the file says it holds, -1 unknown */
    int64_t cases;
    bool finished;
    DataFault fault;
    DataSeen seen;           /* the decoding's end, as the check may take it */
};

static void DecodeAll(const uint8_t *data, size_t size, DecodedData *decoded)
{
    ValuesSource source;
    OpenValuesBytes(data, size, &source);
    Expect(source.readable, "data checked behind a dictionary the case decoder can't read");
    UnitStream stream;
    bool opened = OpenUnitStream(data, size, &source.layout, &stream);
    /* a .zsav's check reads its zlib header alone: the decoder reads the trailer too */
    Expect(opened || source.layout.compression == DATA_ZLIB, "data checked that the case decoder can't open");
    int64_t case_units = source.layout.case_units;
    int64_t cases_per_read = case_units < UNITS_PER_READ ? UNITS_PER_READ / case_units : 1;
    std::vector<unsigned char> units((size_t)(cases_per_read * case_units * UNIT_SIZE));
    std::vector<unsigned char> kinds((size_t)(cases_per_read * case_units));
    decoded->compression = source.layout.compression;
    decoded->data_start = source.layout.data_start;
    decoded->case_units = case_units;
    decoded->case_count = source.layout.case_count;
    decoded->cases = 0;
    while (opened) {
        int64_t got = ReadCases(&stream, units.data(), kinds.data(), cases_per_read);
        if (got == 0)
            break;
        decoded->cases += got;
    }
    decoded->finished = stream.finished;
    decoded->fault = stream.fault;
    decoded->seen = DataSeen{source.layout, decoded->cases, stream.finished};
    CloseUnitStream(&stream);
    CloseValuesSource(&source);
}

/* The check counts the commands a group cut short holds before its end; the decoder
   hands out none of them and names the case they start in. Such a group is short of its
   eight commands, so the check's case lies at most seven units further on. */
static bool NamesCutCase(int64_t named, int64_t case_units, const DataFault *fault)
{
    enum { MOST_COMMANDS_CUT = 7 };
    int64_t at = fault->case_number;
    if (fault->kind == DATA_FAULT_CUT_UNIT || fault->kind == DATA_FAULT_CUT_CASE)
        return named == at;
    if (fault->kind == DATA_FAULT_CUT_GROUP)
        return named == at || (named > at && (named - at - 1) * case_units < MOST_COMMANDS_CUT);
    return false;
}

/* The check's words name the case the data end in, or the whole cases before the end. */
static void CompareCutShort(const DataCheck *check, const DecodedData *decoded)
{
    if (decoded->compression == DATA_ZLIB) {
        Expect(decoded->fault.kind == DATA_FAULT_ZLIB_HEADER || decoded->fault.kind == DATA_FAULT_ZLIB_TRAILER,
               "a .zsav cut short whose zlib header and trailer the case decoder reads");
        return;
    }
    int64_t case_count = decoded->case_count;
    long long named = 0;
    if (sscanf(check->missing.c_str(), "the data end inside case %lld", &named) == 1) {
        bool cut_there = NamesCutCase(named, decoded->case_units, &decoded->fault);
        /* past the count given, the decoder stops at the first unit too many */
        bool past_count = decoded->fault.kind == DATA_FAULT_MORE_CASES && case_count >= 0 && named > case_count;
        Expect(cut_there || past_count, "the check and the case decoder name different cases cut short");
    } else if (sscanf(check->missing.c_str(), "the data end after %lld case", &named) == 1) {
        Expect(decoded->fault.kind == DATA_FAULT_FEWER_CASES && decoded->cases == named,
               "the check and the case decoder count different cases before the end");
    } else {
        Expect(false, "cut short without the words that say where");
    }
}

/* Parts of one unit each, every word a guess; and parts of two units to a few groups,
   their size taken from the input's, so that inputs meet them all. They are walked on
   this thread alone: which thread walks a part changes nothing of its count, and a
   thread started for each input took longer than the input's checks (the walkers at
   once are the unit tests' matter, under ThreadSanitizer). */
enum { PART_SIZES = 23 };

static void CompareSplitWalk(const uint8_t *data, size_t size, const DecodedData *decoded)
{
    if (decoded->compression != DATA_BYTECODE)
        return;
    BytecodeWalkPlan whole = {size, 1, false};
    BytecodeUnits in_one;
    Expect(CountBytecodeUnits(data, size, decoded->data_start, &whole, &in_one), "a buffer's walk faulted");
    const BytecodeWalkPlan plans[] = {
        {UNIT_SIZE, 1, false},
        {UNIT_SIZE * (2 + size % PART_SIZES), 1, true},
    };
    for (const BytecodeWalkPlan &plan : plans) {
        BytecodeUnits in_parts;
        Expect(CountBytecodeUnits(data, size, decoded->data_start, &plan, &in_parts), "a walk in parts faulted");
        Expect(in_parts.units == in_one.units && in_parts.cut == in_one.cut,
               "the walk in parts and the walk in one counted differently");
    }
}

/* The check reads the case layout from the records' types and widths alone; the data it
   leaves unchecked are those behind a dictionary the dictionary's reader can't read whole,
   of no units, or of a storage the walk doesn't know. */
static void ExpectLeftUnchecked(const uint8_t *data, size_t size)
{
    ValuesSource source;
    OpenValuesBytes(data, size, &source);
    const DataLayout &layout = source.layout;
    bool walkable = layout.compression == DATA_UNCOMPRESSED || layout.compression == DATA_BYTECODE;
    Expect(!source.readable || layout.case_units <= 0 || !walkable,
           "data left unchecked behind a dictionary the dictionary's reader reads whole");
    CloseValuesSource(&source);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DataCheckOptions as_mapping, as_held;
    as_mapping.mapped = true;
    DataCheck mapped, held;
    CheckDataEnd(data, size, &as_mapping, &mapped);
    CheckDataEnd(data, size, &as_held, &held);
    Expect(mapped.checked == held.checked && mapped.cut_short == held.cut_short && mapped.missing == held.missing &&
               mapped.extra == held.extra,
           "a mapping and a buffer of the same bytes checked differently");
    if (!held.checked) {
        Expect(!held.cut_short && held.missing.empty(), "cut short without the data walked");
        ExpectLeftUnchecked(data, size);
        return 0;
    }

    DecodedData decoded;
    DecodeAll(data, size, &decoded);
    CompareSplitWalk(data, size, &decoded);
    for (bool mapping : {true, false}) {
        DataCheckOptions options;
        options.mapped = mapping;
        options.seen = &decoded.seen;
        DataCheck taken;
        CheckDataEnd(data, size, &options, &taken);
        Expect(taken.checked == held.checked && taken.cut_short == held.cut_short && taken.missing == held.missing &&
                   taken.extra == held.extra,
               "the check that took the decoding's end and the check that walked said different things");
    }
    if (held.cut_short) {
        Expect(!decoded.finished, "cut short, though the case decoder read every case");
        CompareCutShort(&held, &decoded);
        return 0;
    }
    Expect(held.missing.empty(), "words of what is missing from data found whole");
    if (!held.extra.empty()) {
        /* the decoder reads every case the file says it holds and stops at what follows,
           or, where a group is cut, at the case its commands start in */
        bool more = decoded.fault.kind == DATA_FAULT_MORE_CASES && decoded.cases == decoded.case_count;
        Expect(!decoded.finished && (more || NamesCutCase(decoded.case_count + 1, decoded.case_units, &decoded.fault)),
               "bytes after the cases the file holds, though the case decoder stops elsewhere");
        return 0;
    }
    if (decoded.compression == DATA_ZLIB)
        return 0;
    Expect(decoded.finished || decoded.fault.kind == DATA_FAULT_MORE_CASES,
           "found whole, though the case decoder stopped short");
    if (decoded.case_count >= 0)
        Expect(decoded.cases == decoded.case_count, "found whole, though the case decoder read other than the cases given");
    return 0;
}
