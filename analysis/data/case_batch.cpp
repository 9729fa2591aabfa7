#include "data/case_batch.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "sav/byte_reader.h"
#include "sav/offset_format.h"

/* Room for the units of a batch; a case of many variables gets fewer cases per batch,
   never less than one. */
enum { BATCH_BYTES = 1 << 20, SPACE = ' ' };

/* At most how many cases the data can hold, one more than whole cases of the least each
   unit takes (8 bytes uncompressed, a command byte in bytecode): a small file's batch is
   made and cleared for its cases, not for a mebibyte of them, which for an archive of
   small wide files cost more than their reading. */
static int64_t MostCases(const UnitStream *stream, uint64_t case_units)
{
    const DataLayout *layout = &stream->layout;
    uint64_t bytes = layout->compression == DATA_ZLIB ? stream->zlib.inflated_size
                     : layout->file_size > layout->data_start ? layout->file_size - layout->data_start
                                                               : 0;
    uint64_t units = layout->compression == DATA_UNCOMPRESSED ? bytes / UNIT_SIZE : bytes;
    uint64_t most = units / case_units + 1;
    if (layout->case_count >= 0 && (uint64_t)layout->case_count < most)
        most = (uint64_t)layout->case_count + 1;
    return most > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)most;
}

bool OpenCaseBatch(const ValuesSource *source, CaseBatch *batch, bool in_place)
{
    batch->source = source;
    batch->in_place = in_place && source->in_memory && source->layout.compression == DATA_UNCOMPRESSED;
    batch->rows = NULL;
    batch->count = 0;
    batch->first_case = 0;
    batch->finished = false;
    memset(&batch->fault, 0, sizeof batch->fault);
    if (!OpenUnitStream(source->file.view, source->file.size, &source->layout, &batch->stream)) {
        batch->fault = batch->stream.fault;
        return false;
    }
    uint64_t case_units = (uint64_t)source->layout.case_units;
    uint64_t case_bytes = case_units * (UNIT_SIZE + 1);
    batch->capacity = case_bytes >= BATCH_BYTES ? 1 : (int64_t)(BATCH_BYTES / case_bytes);
    int64_t most = MostCases(&batch->stream, case_units);
    if (most < batch->capacity)
        batch->capacity = most;
    try {
        if (!batch->in_place) {
            batch->units.resize((size_t)((uint64_t)batch->capacity * case_units * UNIT_SIZE));
            batch->kinds.resize((size_t)((uint64_t)batch->capacity * case_units));
        }
        /* only commands can stand in the wrong kind of unit: the units' tables are for
           them and for naming the variable of one that does */
        if (source->layout.compression != DATA_UNCOMPRESSED) {
            batch->unit_is_string.assign((size_t)case_units, 1);
            batch->batch_is_string.resize(batch->kinds.size());
            batch->unit_variable.assign((size_t)case_units, -1);
        } else {
            batch->unit_is_string.clear();
            batch->batch_is_string.clear();
            batch->unit_variable.clear();
        }
    } catch (const std::bad_alloc &) {
        SetDataFault(&batch->fault, DATA_FAULT_MEMORY, 0, source->layout.data_start, -1,
                     "no memory for a batch of cases");
        return false;
    }
    const std::vector<DictionaryVariable> &variables = source->dictionary.variables;
    for (size_t v = 0; v < variables.size(); v++) {
        const DictionaryVariable &variable = variables[v];
        bool inside = variable.first_unit >= 0 && variable.units >= 1 &&
                      (uint64_t)variable.first_unit + (uint64_t)variable.units <= case_units;
        for (const StringSegment &segment : variable.segments)
            inside = inside && segment.first_unit >= 0 && segment.units >= 0 &&
                     (uint64_t)segment.first_unit + (uint64_t)segment.units <= case_units;
        if (!inside) {
            SetDataFault(&batch->fault, DATA_FAULT_LAYOUT, 0, variable.record_offset, -1,
                         "variable %s lies outside the case of %llu units", variable.name.c_str(),
                         (unsigned long long)case_units);
            return false;
        }
        for (int32_t u = 0; u < variable.units && !batch->unit_variable.empty(); u++) {
            uint64_t unit = (uint64_t)variable.first_unit + (uint64_t)u;
            if (unit < case_units) {
                batch->unit_is_string[unit] = variable.type == VARIABLE_STRING;
                batch->unit_variable[unit] = (int32_t)v;
            }
        }
    }
    for (int64_t c = 0; c < batch->capacity && !batch->batch_is_string.empty(); c++)
        memcpy(batch->batch_is_string.data() + (uint64_t)c * case_units, batch->unit_is_string.data(),
               (size_t)case_units);
    return true;
}

/* Whether a unit of this kind can't stand where it is: a number or system-missing (the
   odd kinds) in a string, blanks in a number. Byte arithmetic alone, so that a batch's
   check runs as vector instructions: with t = kind ^ !is_string, a string's unit is
   wrong when t is odd, a number's when t is 3 (kind 2). */
static unsigned WrongKind(unsigned char kind, unsigned char is_string)
{
    unsigned t = (unsigned)(kind ^ (is_string ^ 1u));
    return t & ((t >> 1) | is_string) & 1u;
}

/* The first unit in count cases whose kind its variable can't hold; -1 when none. The
   whole batch is looked at first as one flat run beside the pattern of string units laid
   out for every case of a batch, without a branch, since damage is rare. */
static int64_t FindWrongKind(const CaseBatch *batch, int64_t count)
{
    uint64_t units = (uint64_t)count * (uint64_t)batch->source->layout.case_units;
    const unsigned char *kinds = batch->kinds.data();
    const unsigned char *is_string = batch->batch_is_string.data();
    /* Eight units a word: WrongKind on every byte at once. A bit shifted down from the
       next byte lands in bit 7, which the mask leaves out. */
    const uint64_t ones = 0x0101010101010101ull;
    uint64_t any = 0;
    uint64_t i = 0;
    for (; i + sizeof(uint64_t) <= units; i += sizeof(uint64_t)) {
        uint64_t kind = LoadU64(kinds + i), string = LoadU64(is_string + i);
        uint64_t t = kind ^ string ^ ones;
        any |= t & ((t >> 1) | string) & ones;
    }
    for (; i < units; i++)
        any |= WrongKind(kinds[i], is_string[i]);
    if (any == 0)
        return -1;
    for (uint64_t i = 0; i < units; i++)
        if (WrongKind(kinds[i], is_string[i]))
            return (int64_t)i;
    return -1;
}

static void ReportWrongKind(CaseBatch *batch, int64_t unit_in_batch)
{
    const ValuesSource *source = batch->source;
    uint64_t case_units = (uint64_t)source->layout.case_units;
    int64_t case_in_batch = unit_in_batch / (int64_t)case_units;
    uint64_t unit = (uint64_t)unit_in_batch % case_units;
    int64_t case_number = batch->first_case + case_in_batch + 1;
    uint64_t stream_unit = (uint64_t)(batch->first_case + case_in_batch) * case_units + unit;
    uint64_t offset = 0;
    LocateUnit(source->file.view, source->file.size, &source->layout, stream_unit, &offset);
    int32_t v = batch->unit_variable[unit];
    const char *name = v >= 0 ? source->dictionary.variables[(size_t)v].name.c_str() : "?";
    bool is_string = batch->unit_is_string[unit] != 0;
    const char *where = source->layout.compression == DATA_ZLIB ? "byte %llu of the inflated data" : "offset " OFFSET_FORMAT;
    char position[64];
    snprintf(position, sizeof position, where, (unsigned long long)offset);
    SetDataFault(&batch->fault, DATA_FAULT_UNIT_KIND, case_number, offset, -1, "case %lld, variable %s: %s at %s",
                 (long long)case_number, name,
                 is_string ? "a numeric command in a string unit" : "compressed blanks in a numeric unit", position);
}

void SeekCaseBatch(CaseBatch *batch, const GroupStart *start)
{
    const ValuesSource *source = batch->source;
    CloseUnitStream(&batch->stream);
    batch->first_case = start != NULL ? start->cases_read : 0;
    batch->count = 0;
    batch->finished = false;
    memset(&batch->fault, 0, sizeof batch->fault);
    bool opened = start != NULL
                      ? OpenUnitStreamAt(source->file.view, source->file.size, &source->layout, start, &batch->stream)
                      : OpenUnitStream(source->file.view, source->file.size, &source->layout, &batch->stream);
    if (!opened)
        batch->fault = batch->stream.fault;
}

int64_t NextCaseBatch(CaseBatch *batch)
{
    batch->first_case += batch->count;
    batch->count = 0;
    if (batch->finished || batch->fault.kind != DATA_FAULT_NONE)
        return 0;
    int64_t count = batch->in_place ? ReadCasesInPlace(&batch->stream, batch->capacity, &batch->rows)
                                    : ReadCases(&batch->stream, batch->units.data(), batch->kinds.data(), batch->capacity);
    if (batch->source->layout.compression != DATA_UNCOMPRESSED) {
        int64_t wrong = FindWrongKind(batch, count);
        if (wrong >= 0) {
            ReportWrongKind(batch, wrong);
            count = wrong / batch->source->layout.case_units;
        }
    }
    if (count == 0 && batch->fault.kind == DATA_FAULT_NONE) {
        batch->finished = batch->stream.finished;
        batch->fault = batch->stream.fault;
    }
    batch->count = count;
    return count;
}

void CloseCaseBatch(CaseBatch *batch)
{
    CloseUnitStream(&batch->stream);
    std::vector<unsigned char>().swap(batch->units);
    std::vector<unsigned char>().swap(batch->kinds);
    std::vector<unsigned char>().swap(batch->batch_is_string);
}

CaseRows BatchRows(const CaseBatch *batch)
{
    /* units, not a pointer kept: the ring trades a batch's units for a slot's */
    CaseRows rows = {batch->source, batch->in_place ? batch->rows : batch->units.data(), batch->count, batch->first_case,
                     UnitStreamReached(&batch->stream)};
    return rows;
}

double CaseNumber(const CaseRows *rows, int64_t i, const DictionaryVariable *variable)
{
    uint64_t unit = (uint64_t)i * (uint64_t)rows->source->layout.case_units + (uint64_t)variable->first_unit;
    return DoubleOfBits(LoadU64In(rows->units + unit * UNIT_SIZE, rows->source->layout.big_endian));
}

static size_t WithoutTrailingBlanks(const unsigned char *bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == SPACE)
        length--;
    return length;
}

const unsigned char *CaseString(const CaseRows *rows, int64_t i, const DictionaryVariable *variable,
                                std::string *scratch, size_t *length)
{
    const unsigned char *row = rows->units + (uint64_t)i * (uint64_t)rows->source->layout.case_units * UNIT_SIZE;
    if (variable->segments.size() <= 1) {
        const unsigned char *bytes = row + (uint64_t)variable->first_unit * UNIT_SIZE;
        uint64_t width = (uint64_t)variable->width;
        if (width > (uint64_t)variable->units * UNIT_SIZE)
            width = (uint64_t)variable->units * UNIT_SIZE;
        *length = WithoutTrailingBlanks(bytes, (size_t)width);
        return bytes;
    }
    scratch->clear();
    for (const StringSegment &segment : variable->segments) {
        uint64_t width = (uint64_t)segment.width;
        if (width > (uint64_t)segment.units * UNIT_SIZE)
            width = (uint64_t)segment.units * UNIT_SIZE;
        scratch->append((const char *)row + (uint64_t)segment.first_unit * UNIT_SIZE, (size_t)width);
    }
    if (scratch->size() > (size_t)variable->width)
        scratch->resize((size_t)variable->width);
    *length = WithoutTrailingBlanks((const unsigned char *)scratch->data(), scratch->size());
    return (const unsigned char *)scratch->data();
}

void StringPieces(const DictionaryVariable *variable, std::vector<StringPiece> *pieces)
{
    pieces->clear();
    uint64_t left = (uint64_t)variable->width;
    if (variable->segments.size() <= 1) {
        uint64_t units = (uint64_t)variable->units * UNIT_SIZE;
        pieces->push_back(StringPiece{(uint64_t)variable->first_unit * UNIT_SIZE, left < units ? left : units});
        return;
    }
    for (const StringSegment &segment : variable->segments) {
        uint64_t width = (uint64_t)segment.width;
        if (width > (uint64_t)segment.units * UNIT_SIZE)
            width = (uint64_t)segment.units * UNIT_SIZE;
        if (width > left)
            width = left;
        left -= width;
        if (width > 0)
            pieces->push_back(StringPiece{(uint64_t)segment.first_unit * UNIT_SIZE, width});
    }
}
