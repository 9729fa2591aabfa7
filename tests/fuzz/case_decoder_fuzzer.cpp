/* The case decoder over arbitrary data in any of the three layouts. The first bytes
   choose the layout; the rest is the data, starting at offset kDataStart. It must end,
   stay inside the bytes, hand out whole cases only, and say why it stopped. Bytecode read
   afresh from where the walk over the commands says a case starts must go on as the
   reading from the start did. */
#include <string.h>

#include <vector>

#include "data/unit_stream.h"
#include "fuzz_check.h"

static const char kTarget[] = "case_decoder";

/* byte 0: layout (mod 3); byte 1: units per case (1 + mod 64); byte 2: the case count
   given (0 for none, else the byte - 1); byte 3: a unit to locate; byte 4: the cases to
   walk past before reading afresh; byte 5: big-endian numbers when odd. */
enum { CONTROL_LAYOUT, CONTROL_UNITS, CONTROL_COUNT, CONTROL_LOCATE, CONTROL_SKIP, CONTROL_ORDER, kDataStart = 8,
       MOST_UNITS = 64 };
enum { CASES_PER_READ = 5 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

/* What a stream hands out, to its end. */
struct Reading {
    std::vector<unsigned char> units, kinds;
    int64_t cases = 0;
    bool finished = false;
    DataFault fault = {};
};

static void ReadToEnd(UnitStream *stream, int64_t case_units, Reading *reading)
{
    static unsigned char units[CASES_PER_READ * MOST_UNITS * UNIT_SIZE];
    static unsigned char kinds[CASES_PER_READ * MOST_UNITS];
    for (;;) {
        int64_t got = ReadCases(stream, units, kinds, CASES_PER_READ);
        Expect(got >= 0 && got <= CASES_PER_READ, "more cases than asked for");
        if (got == 0)
            break;
        for (int64_t i = 0; i < got * case_units; i++)
            Expect(kinds[i] <= UNIT_SYSMIS, "a unit of no kind");
        reading->units.insert(reading->units.end(), units, units + got * case_units * UNIT_SIZE);
        reading->kinds.insert(reading->kinds.end(), kinds, kinds + got * case_units);
        reading->cases += got;
    }
    reading->finished = stream->finished;
    reading->fault = stream->fault;
}

/* From a case the walk can reach among those the reading from the start handed out, or
   just past its last: the same units, the same end. */
static void ExpectSameFromWalk(const uint8_t *data, size_t size, const DataLayout *layout, int64_t skipped,
                               const Reading *whole)
{
    GroupStart first = FirstGroupStart(layout), start;
    uint64_t units = (uint64_t)skipped * (uint64_t)layout->case_units;
    if (!SkipUnits(data, size, layout, &first, units, &start))
        return;
    Expect(start.cases_read == skipped, "the walk counts other cases than it passed");
    UnitStream stream;
    Reading rest;
    if (OpenUnitStreamAt(data, size, layout, &start, &stream))
        ReadToEnd(&stream, layout->case_units, &rest);
    CloseUnitStream(&stream);
    Expect(rest.cases == whole->cases - skipped, "other cases read afresh");
    Expect(rest.kinds.empty() ||
               memcmp(rest.units.data(), whole->units.data() + units * UNIT_SIZE, rest.units.size()) == 0,
           "other units read afresh");
    Expect(rest.kinds.empty() || memcmp(rest.kinds.data(), whole->kinds.data() + units, rest.kinds.size()) == 0,
           "other kinds read afresh");
    Expect(rest.finished == whole->finished && rest.fault.kind == whole->fault.kind &&
               rest.fault.case_number == whole->fault.case_number && rest.fault.offset == whole->fault.offset,
           "another end read afresh");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kDataStart)
        return 0;
    DataLayout layout;
    layout.compression = data[CONTROL_LAYOUT] % 3;
    layout.bias = 100;
    layout.data_start = kDataStart;
    layout.file_size = size;
    layout.case_units = 1 + data[CONTROL_UNITS] % MOST_UNITS;
    layout.case_count = data[CONTROL_COUNT] == 0 ? -1 : data[CONTROL_COUNT] - 1;
    /* A big-endian file's numbers and zlib header and trailer. */
    layout.big_endian = (data[CONTROL_ORDER] & 1) != 0;

    UnitStream stream;
    Reading whole;
    if (OpenUnitStream(data, size, &layout, &stream)) {
        ReadToEnd(&stream, layout.case_units, &whole);
        int64_t cases = whole.cases;
        uint64_t data_bytes = size - kDataStart;
        uint64_t units_read = (uint64_t)cases * (uint64_t)layout.case_units;
        if (layout.compression == DATA_UNCOMPRESSED)
            Expect(units_read * UNIT_SIZE <= data_bytes, "more units than the bytes hold");
        if (layout.compression == DATA_BYTECODE)
            Expect(units_read <= data_bytes, "more units than commands");
        if (layout.case_count >= 0)
            Expect(cases <= layout.case_count, "more cases than the count given");
        Expect(stream.finished != (stream.fault.kind != DATA_FAULT_NONE), "no reason to stop, or two");
        Expect(cases == stream.cases_read, "cases handed out and counted disagree");
        if (layout.compression == DATA_BYTECODE)
            ExpectSameFromWalk(data, size, &layout, data[CONTROL_SKIP] % (cases + 1), &whole);
    }
    Expect(memchr(stream.fault.text, 0, sizeof stream.fault.text) != NULL, "a fault text without its end");
    CloseUnitStream(&stream);

    uint64_t offset = 0;
    if (LocateUnit(data, size, &layout, data[CONTROL_LOCATE], &offset) && layout.compression != DATA_ZLIB)
        Expect(offset >= kDataStart && offset < size, "a unit located outside the data");
    return 0;
}
