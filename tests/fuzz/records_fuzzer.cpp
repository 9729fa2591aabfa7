/* The record reader over arbitrary file bytes: it must end, stay inside the bytes, give
   records that follow one another from offset 176 with the CRCs of their bytes, place
   every variable inside the case, and find nothing to tell between a dictionary and
   itself. */
#include <string.h>

#include "compare/dictionary_verdict.h"
#include "crc/crc32.h"
#include "dictionary/record_reader.h"
#include "fuzz_check.h"
#include "sav/byte_reader.h"
#include "sav/sav_analysis.h"

static const char kTarget[] = "records";

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

// Works the facts out again from the raw bytes and holds them against the reader's: byte order
// first, since the later reads depend on it, then the records, then where and why the reading
// stopped.
static void CheckRecords(const uint8_t *data, size_t size, const SavDictionary *d)
{
    /* The layout code, 2 or 3, read so only with its bytes swapped: every word big-endian. */
    int32_t code = 0;
    // If the word can't be read, code keeps its 0 and the file counts as little-endian.
    ReadI32At(data, size, SAV_OFFSET_LAYOUT_CODE, &code);
    bool big = code == SAV_LAYOUT_CODE_SWAPPED_2 || code == SAV_LAYOUT_CODE_SWAPPED_3;
    Expect(d->stop == DICTIONARY_NOT_SAV || d->facts.big_endian == big, "the byte order");
    // Where the next record has to start. A first record at 176 with a length of 32 moves it to
    // 208, so a gap or an overlap shows up at the following record.
    uint64_t next = SAV_HEADER_SIZE;
    int32_t variable_records = 0;
    for (const SavRecord &record : d->records) {
        Expect(record.offset == next, "a record that doesn't follow the one before");
        Expect(record.length > 0 && BytesFit(record.offset, record.length, size), "a record outside the file");
        // Starts at 1 so that the check for 0 proves the CRC call set it and took in the whole
        // record.
        uint32_t unprocessed = 1;
        uint32_t crc = Crc32Bytewise(data + record.offset, (uint32_t)record.length, &unprocessed);
        Expect(unprocessed == 0 && crc == record.crc, "a record's CRC");
        int32_t type = 0;
        Expect(ReadI32InAt(data, size, record.offset, big, &type), "a record's type outside the file");
        Expect(type == record.type, "a record's type not the file's");
        // The comparison adds 1 or 0. The total is held against case_units after the loop, so
        // continuation records of strings count if they carry the variable type.
        variable_records += record.type == RECORD_VARIABLE;
        next = record.offset + record.length;
    }
    Expect(variable_records == d->case_units, "case units not the number of variable records");
    if (d->stop == DICTIONARY_COMPLETE) {
        // The test for empty comes first because back() on an empty vector is undefined.
        Expect(!d->records.empty() && d->records.back().type == RECORD_TERMINATION, "complete without termination");
        Expect(d->structural_end == next && d->structural_end <= size, "the end of the records");
    } else {
        // Relies on the order of the enum: the other stops lie above DICTIONARY_COMPLETE, with
        // DICTIONARY_READ_FAULT the last of them.
        Expect(d->stop > DICTIONARY_COMPLETE && d->stop <= DICTIONARY_READ_FAULT, "a stop out of range");
        Expect(d->stop != DICTIONARY_READ_FAULT, "a read fault from bytes in memory");
        Expect(d->stop_offset <= size, "a stop past the end");
        Expect(!d->stop_reason.empty(), "a stop without its reason");
    }
    if (d->scan_found) {
        // Starting values that the check below refuses, so a read that fails can't pass for the
        // termination record.
        int32_t type = 0, filler = 1;
        // The lower bound also keeps scan_end - SAV_TERMINATION_SIZE from wrapping below zero in
        // the two reads that follow.
        Expect(d->scan_end >= SAV_HEADER_SIZE + SAV_TERMINATION_SIZE && d->scan_end <= size, "the scan's end");
        ReadI32InAt(data, size, d->scan_end - SAV_TERMINATION_SIZE, big, &type);
        ReadI32InAt(data, size, d->scan_end - SAV_TERMINATION_SIZE + 4, big, &filler);
        Expect(type == RECORD_TERMINATION && filler == 0, "the scan's end after no 999, 0");
    }
}

// Variables must tile the case from unit 0 without gaps, and the segments must tile their variable
// in the same way. A first variable of three units, for example, puts the second at unit 3.
static void CheckVariables(const SavDictionary *d)
{
    int32_t next_unit = 0;
    for (size_t i = 0; i < d->variables.size(); i++) {
        const DictionaryVariable &v = d->variables[i];
        Expect(v.position == (int32_t)i, "positions out of order");
        Expect(v.first_unit == next_unit, "a variable that doesn't follow the one before");
        Expect(!v.segments.empty() && v.segments[0].first_unit == v.first_unit, "a variable without its segment");
        int32_t units = 0;
        for (const StringSegment &segment : v.segments) {
            // units holds the sum of the segments before this one, so it is the distance from the
            // start of the variable.
            Expect(segment.first_unit == v.first_unit + units, "segments apart");
            Expect(segment.units > 0, "an empty segment");
            units += segment.units;
        }
        Expect(units == v.units, "segments that don't add up to the variable");
        // The conditional picks the rule: a numeric variable has width 0, any other a width above
        // 0.
        Expect(v.type == VARIABLE_NUMERIC ? v.width == 0 : v.width > 0, "a width against the type");
        next_unit += v.units;
    }
    // At most, not exactly: the variables may cover fewer units than there are variable records.
    Expect(next_unit <= d->case_units, "variables past the case");
}

// Bytes that aren't a SAV file end here without further checks. For the rest, the dictionary is
// checked even when its reading stopped early, then compared with itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SavDictionary dictionary;
    ReadDictionaryBytes(data, size, &dictionary);
    if (dictionary.stop == DICTIONARY_NOT_SAV)
        return 0;
    CheckRecords(data, size, &dictionary);
    CheckVariables(&dictionary);
    DictionaryVerdict verdict;
    CompareDictionaries(&dictionary, &dictionary, &verdict);
    Expect(verdict.differences.empty(), "a dictionary that differs from itself");
    Expect(!verdict.writer_differs, "a writer that differs from itself");
    // An equality, so it fails both ways: an incomplete dictionary called readable, or a complete
    // one called unreadable.
    Expect(verdict.readable == (dictionary.stop == DICTIONARY_COMPLETE), "readable against the stop");
    return 0;
}
