/* The case decoder over arbitrary data in any of the three layouts. The first bytes
   choose the layout; the rest is the data, starting at offset kDataStart. It must end,
   stay inside the bytes, hand out whole cases only, and say why it stopped. */
#include <string.h>

#include "data/unit_stream.h"
#include "fuzz_check.h"

static const char kTarget[] = "case_decoder";

/* byte 0: layout (mod 3); byte 1: units per case (1 + mod 64); byte 2: the case count
   given (0 for none, else the byte - 1); byte 3: a unit to locate. */
enum { CONTROL_LAYOUT, CONTROL_UNITS, CONTROL_COUNT, CONTROL_LOCATE, kDataStart = 8, MOST_UNITS = 64 };
enum { CASES_PER_READ = 5 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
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

    static unsigned char units[CASES_PER_READ * MOST_UNITS * UNIT_SIZE];
    static unsigned char kinds[CASES_PER_READ * MOST_UNITS];
    UnitStream stream;
    if (OpenUnitStream(data, size, &layout, &stream)) {
        int64_t cases = 0;
        for (;;) {
            int64_t got = ReadCases(&stream, units, kinds, CASES_PER_READ);
            Expect(got >= 0 && got <= CASES_PER_READ, "more cases than asked for");
            if (got == 0)
                break;
            for (int64_t i = 0; i < got * layout.case_units; i++)
                Expect(kinds[i] <= UNIT_SYSMIS, "a unit of no kind");
            cases += got;
        }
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
    }
    Expect(memchr(stream.fault.text, 0, sizeof stream.fault.text) != NULL, "a fault text without its end");
    CloseUnitStream(&stream);

    uint64_t offset = 0;
    if (LocateUnit(data, size, &layout, data[CONTROL_LOCATE], &offset) && layout.compression != DATA_ZLIB)
        Expect(offset >= kDataStart && offset < size, "a unit located outside the data");
    return 0;
}
