#include "data/values_fingerprint.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "crc/crc32_kernels.h"
#include "crc/crc32_shift.h"
#include "data/batch_ring.h"
#include "data/case_batch.h"
#include "data/data_check.h"
#include "data/string_scan.h"
#include "data/value_text.h"
#include "dictionary/text_encoding.h"
#include "text/utf8.h"
#include "platform/threads_at_once.h"
#include "sav/byte_reader.h"

const char kValuesChecksumName[] = "CRC-32";

static const uint32_t kPreset = 0xFFFFFFFFu;
static const uint64_t kNegativeZero = 0x8000000000000000ull;
enum { TAG_NUMBER = 'N', TAG_STRING = 'S' };
enum { NUMBER_CANONICAL_SIZE = 9, WORD_BYTES = 8, LENGTH_BYTES = 4, STRING_HEAD_SIZE = 1 + LENGTH_BYTES };

static void PutWord32(unsigned char *out, uint32_t value)
{
    for (int i = 0; i < LENGTH_BYTES; i++)
        out[i] = (unsigned char)(value >> (8 * i));
}

/* Canonical bytes written one value after another into a buffer that grows as they come:
   the buffer's size is its room, used how much of it holds bytes. */
struct CanonicalOut {
    std::string *buffer;
    size_t used;

    unsigned char *Room(size_t need)
    {
        if (buffer->size() - used < need)
            buffer->resize(std::max(buffer->size() * 2, used + need));
        return (unsigned char *)&(*buffer)[used];
    }
    void Put(const void *bytes, size_t length)
    {
        memcpy(Room(length), bytes, length);
        used += length;
    }
};

/* A value of the case stream, in the order of the names: a number's byte in a case, or
   a string's variable. */
struct StreamStep {
    uint64_t number_offset;   /* kNoNumber for a string */
    size_t variable;
};

/* What every batch's canonical bytes are made from, the same for all of a file's. */
struct FingerprintPlan {
    const ValuesSource *source;
    std::vector<size_t> by_name;                     /* the variables in the order of their names */
    std::vector<uint64_t> number_offset;             /* of each variable, its byte in a case; a string's
                                                        kNoNumber */
    std::vector<StreamStep> stream;                  /* by_name's variables, each as its value is made */
    std::vector<std::vector<StringPiece> > pieces;   /* of each string variable */
    uint64_t case_bytes;
    uint64_t case_room;                              /* the canonical bytes of a case at most, its
                                                        strings' in ASCII */
    bool per_variable;
    int kernel;
};

/* A number as its 8 bytes, little-endian, with -0 made +0. A little-endian file's bytes
   are those already, copied as one word: a wide survey's case stream is little else. */
static inline void PutNumber(const unsigned char *unit, bool big_endian, unsigned char *out)
{
    out[0] = (unsigned char)TAG_NUMBER;
    if (big_endian) {
        for (int k = 0; k < WORD_BYTES; k++)
            out[1 + k] = unit[WORD_BYTES - 1 - k];
    } else {
        memcpy(out + 1, unit, WORD_BYTES);
    }
    if (LoadU64(out + 1) == kNegativeZero)
        memset(out + 1, 0, WORD_BYTES);
}

static void PutStringHead(uint64_t length, CanonicalOut *out)
{
    unsigned char head[STRING_HEAD_SIZE];
    head[0] = (unsigned char)TAG_STRING;
    PutWord32(head + 1, (uint32_t)length);
    out->Put(head, sizeof head);
}

/* The bytes of pieces at row without their trailing blanks. */
static uint64_t TrimmedLength(const unsigned char *row, const std::vector<StringPiece> &pieces)
{
    uint64_t length = 0;
    for (const StringPiece &piece : pieces)
        length += piece.length;
    for (size_t k = pieces.size(); k > 0; k--) {
        uint64_t kept = ScanWithoutBlanks(row + pieces[k - 1].offset, pieces[k - 1].length);
        length -= pieces[k - 1].length - kept;
        if (kept > 0)
            break;
    }
    return length;
}

/* A string of pieces whose bytes are their own UTF-8, its canonical form taken where the
   pieces lie: ASCII, or well-formed UTF-8 where the file's encoding gives that back as it
   stands (an answer in French or German, most of it ASCII). The bytes are copied first,
   after the room of the form's head, and looked at where they landed, in one run, whatever
   the pieces; for any other text, false, and the bytes left there, *length of them, for
   their decoding, with nothing written. */
static bool PutPiecesAsTheyLie(const unsigned char *row, const std::vector<StringPiece> &pieces, int encoding,
                               CanonicalOut *out, uint64_t *length)
{
    *length = TrimmedLength(row, pieces);
    unsigned char *head = out->Room(STRING_HEAD_SIZE + (size_t)*length);
    unsigned char *text = head + STRING_HEAD_SIZE, *at = text;
    uint64_t left = *length;
    for (size_t k = 0; k < pieces.size() && left > 0; k++) {
        uint64_t take = pieces[k].length < left ? pieces[k].length : left;
        memcpy(at, row + pieces[k].offset, (size_t)take);
        at += take;
        left -= take;
    }
    if (!ScanIsAscii(text, (size_t)*length) &&
        !(DecodesUtf8AsItStands(encoding) && IsWellFormedUtf8(text, (size_t)*length)))
        return false;
    head[0] = (unsigned char)TAG_STRING;
    PutWord32(head + 1, (uint32_t)*length);
    out->used += STRING_HEAD_SIZE + (size_t)*length;
    return true;
}

/* A string whose bytes are not their own UTF-8, as PutPiecesAsTheyLie left them, decoded
   into the thread's room for it, made once rather than for each of a windows-1252 file's
   answers. Out of the way of the rest. */
#if defined(__GNUC__)
__attribute__((noinline))
#endif
static void PutDecodedString(const FingerprintPlan *plan, uint64_t length, std::string *decoded, CanonicalOut *out)
{
    const unsigned char *bytes = (const unsigned char *)out->buffer->data() + out->used + STRING_HEAD_SIZE;
    StringAsUtf8Into(bytes, (size_t)length, plan->source->encoding, decoded);
    PutStringHead(decoded->size(), out);
    out->Put(decoded->data(), decoded->size());
}

/* A string as its UTF-8 text without trailing blanks, after its length, taken where it
   lies where it can be: a very long string without its copy joined from the segments. */
static void PutString(const FingerprintPlan *plan, const CaseRows *rows, int64_t i, size_t v, std::string *decoded,
                      CanonicalOut *out)
{
    const unsigned char *row = rows->units + (uint64_t)i * plan->case_bytes;
    uint64_t length = 0;
    if (!PutPiecesAsTheyLie(row, plan->pieces[v], plan->source->encoding, out, &length))
        PutDecodedString(plan, length, decoded, out);
}

/* A number's place in the plan, for one look per value rather than at its variable's
   record: a survey's thousands of records lie far apart. */
static const uint64_t kNoNumber = UINT64_MAX;

/* One thread's room for a batch's canonical bytes. */
struct CanonicalRoom {
    std::string columns;
    std::vector<size_t> bounds;
    std::string rows;
    std::string decoded;   /* a string's text beyond its own UTF-8 */
};

/* The registers of a batch's canonical bytes, of each variable's values and of the case
   stream, with the lengths they were taken over. */
struct BatchRegisters {
    std::vector<uint32_t> variables;
    std::vector<uint64_t> lengths;
    uint32_t stream;
    uint64_t stream_length;
};

/* Case i's values in the order of the names, its numbers written without a look at the
   room left: the room of a whole case is made first, and again after a string, whose
   text beyond ASCII may have taken more than its share. */
static void PutCase(const FingerprintPlan *plan, const CaseRows *rows, int64_t i, std::string *decoded,
                    CanonicalOut *out)
{
    const unsigned char *row = rows->units + (uint64_t)i * plan->case_bytes;
    bool big_endian = plan->source->layout.big_endian;
    unsigned char *at = out->Room(plan->case_room);
    for (const StreamStep &step : plan->stream) {
        if (step.number_offset != kNoNumber) {
            PutNumber(row + step.number_offset, big_endian, at);
            at += NUMBER_CANONICAL_SIZE;
            continue;
        }
        out->used = (size_t)(at - (unsigned char *)&(*out->buffer)[0]);
        PutString(plan, rows, i, step.variable, decoded, out);
        at = out->Room(plan->case_room);
    }
    out->used = (size_t)(at - (unsigned char *)&(*out->buffer)[0]);
}

/* The case stream of a batch: its cases one after the other, each its values in the order
   of the names, made straight from the units. */
static void DigestStream(const FingerprintPlan *plan, const CaseRows *rows, CanonicalRoom *room,
                         BatchRegisters *registers)
{
    CanonicalOut out = {&room->rows, 0};
    out.Room((size_t)((uint64_t)rows->count * plan->case_room));
    for (int64_t i = 0; i < rows->count; i++)
        PutCase(plan, rows, i, &room->decoded, &out);
    registers->stream = Crc32UpdateWith(plan->kernel, registers->stream, (const unsigned char *)room->rows.data(),
                                        out.used);
    registers->stream_length = out.used;
}

/* A string's bytes asked for some cases ahead of its reading: it reads its blanks from
   the end back, which the processor doesn't foresee, and each of a batch's strings is its
   first read of those bytes. */
static const size_t kRowsAhead = 8;
enum { CACHE_LINE = 64 };

static void AskForPieces(const unsigned char *row, const std::vector<StringPiece> &pieces)
{
    for (const StringPiece &piece : pieces)
        for (uint64_t at = 0; at < piece.length; at += CACHE_LINE)
            __builtin_prefetch(row + piece.offset + at);
}

/* A numeric variable's values of a batch, one after the other, in a room made once. */
static void PutNumbers(const FingerprintPlan *plan, const CaseRows *rows, size_t v, CanonicalOut *out)
{
    size_t count = (size_t)rows->count;
    bool big_endian = plan->source->layout.big_endian;
    const unsigned char *unit = rows->units + plan->number_offset[v];
    unsigned char *at = out->Room(count * NUMBER_CANONICAL_SIZE);
    for (size_t i = 0; i < count; i++, unit += plan->case_bytes, at += NUMBER_CANONICAL_SIZE)
        PutNumber(unit, big_endian, at);
    out->used += count * NUMBER_CANONICAL_SIZE;
}

/* The case stream of a batch from its columns: a number made again from its case's
   units, which lie together, where its column lies a batch away from the next one's; a
   string copied from its column, by the bounds of its values there. */
static void PutStreamOfColumns(const FingerprintPlan *plan, const CaseRows *rows, const CanonicalRoom *room,
                               size_t made_bytes, CanonicalOut *stream)
{
    size_t count = (size_t)rows->count, stride = count + 1;
    bool big_endian = plan->source->layout.big_endian;
    const char *made = room->columns.data();
    /* as many bytes as the columns: the room is theirs, and no more */
    unsigned char *start = stream->Room(made_bytes), *at = start;
    for (size_t i = 0; i < count; i++) {
        const unsigned char *row = rows->units + (uint64_t)i * plan->case_bytes;
        for (const StreamStep &step : plan->stream) {
            if (step.number_offset != kNoNumber) {
                PutNumber(row + step.number_offset, big_endian, at);
                at += NUMBER_CANONICAL_SIZE;
                continue;
            }
            const size_t *bounds = &room->bounds[step.variable * stride + i];
            memcpy(at, made + bounds[0], bounds[1] - bounds[0]);
            at += bounds[1] - bounds[0];
        }
    }
    stream->used = (size_t)(at - start);
}

/* Each variable's values of a batch, one variable after the other, each string made
   once; the case stream put together from them. */
static void DigestColumns(const FingerprintPlan *plan, const CaseRows *rows, CanonicalRoom *room,
                          BatchRegisters *registers)
{
    size_t count = (size_t)rows->count, stride = count + 1, variables = plan->by_name.size();
    CanonicalOut columns = {&room->columns, 0};
    room->bounds.resize(variables * stride);
    for (size_t v = 0; v < variables; v++) {
        size_t *bounds = &room->bounds[v * stride];
        size_t first = columns.used;
        if (plan->number_offset[v] != kNoNumber) {
            PutNumbers(plan, rows, v, &columns);
        } else {
            bounds[0] = first;
            for (size_t i = 0; i < count; i++) {
                if (i + kRowsAhead < count)
                    AskForPieces(rows->units + (uint64_t)(i + kRowsAhead) * plan->case_bytes, plan->pieces[v]);
                PutString(plan, rows, (int64_t)i, v, &room->decoded, &columns);
                bounds[i + 1] = columns.used;
            }
        }
        registers->variables[v] = Crc32UpdateWith(plan->kernel, registers->variables[v],
                                                  (const unsigned char *)room->columns.data() + first,
                                                  columns.used - first);
        registers->lengths[v] = columns.used - first;
    }
    CanonicalOut stream = {&room->rows, 0};
    PutStreamOfColumns(plan, rows, room, columns.used, &stream);
    registers->stream = Crc32UpdateWith(plan->kernel, registers->stream, (const unsigned char *)room->rows.data(),
                                        stream.used);
    registers->stream_length = stream.used;
}

/* The batch's canonical bytes taken into registers, which hold where they start from. */
static void DigestBatch(const FingerprintPlan *plan, const CaseRows *rows, CanonicalRoom *room,
                        BatchRegisters *registers)
{
    if (plan->per_variable)
        DigestColumns(plan, rows, room, registers);
    else
        DigestStream(plan, rows, room, registers);
}

static void ClearRegisters(const FingerprintPlan *plan, uint32_t start, BatchRegisters *registers)
{
    size_t count = plan->per_variable ? plan->by_name.size() : 0;
    registers->variables.assign(count, start);
    registers->lengths.assign(count, 0);
    registers->stream = start;
    registers->stream_length = 0;
}

/* The numeric variables of a batch whose registers are moved on by one table rather than
   each by its own product: more than this many. */
enum { SHIFTED_BY_TABLE = 8 };

/* A batch's registers, taken from 0, joined after those of the batches before it. */
static void JoinBatch(const FingerprintPlan *plan, int64_t count, const BatchRegisters *part, Crc32Shifter *shifter,
                      BatchRegisters *whole)
{
    whole->stream = Crc32Join(whole->stream, part->stream, part->stream_length);
    if (!plan->per_variable)
        return;
    const std::vector<uint64_t> &offsets = plan->number_offset;
    size_t numbers = (size_t)std::count_if(offsets.begin(), offsets.end(), [](uint64_t o) { return o != kNoNumber; });
    bool by_table = numbers > SHIFTED_BY_TABLE;
    if (by_table)
        MakeCrc32Shifter((uint64_t)count * NUMBER_CANONICAL_SIZE, shifter);
    for (size_t v = 0; v < offsets.size(); v++) {
        if (by_table && offsets[v] != kNoNumber)
            whole->variables[v] = Crc32ShiftWith(shifter, whole->variables[v]) ^ part->variables[v];
        else
            whole->variables[v] = Crc32Join(whole->variables[v], part->variables[v], part->lengths[v]);
    }
}

/* A large file's batches, digested by the ring's threads, each slot's registers from 0. */
struct RingFingerprint {
    const FingerprintPlan *plan;
    CanonicalRoom rooms[BATCH_RING_MOST_THREADS];
    BatchRegisters slots[BATCH_RING_MOST_SLOTS];
};

static void DigestInRing(const CaseRows *rows, int slot, int thread, void *context)
{
    RingFingerprint *run = (RingFingerprint *)context;
    BatchRegisters *registers = &run->slots[slot];
    ClearRegisters(run->plan, 0, registers);
    DigestBatch(run->plan, rows, &run->rooms[thread], registers);
}

/* Data shorter than this are decoded on the caller's thread: the ring's threads take
   longer to start than a few batches take to decode, and an archive holds thousands of
   such files. */
static const uint64_t kSmallestDataAhead = 4u << 20;

/* Tells progress how far the reading has come with each batch handed out, when it has
   come further; false when it asks to stop. */
struct FingerprintProgress {
    const SavProgress *progress;
    uint64_t told;
};

static bool TellProgress(FingerprintProgress *tell, const DataLayout *layout, uint64_t reached)
{
    uint64_t done = reached < layout->file_size ? reached : layout->file_size;
    if (tell->progress == NULL || done <= tell->told)
        return true;
    tell->told = done;
    return tell->progress->advance(done, layout->file_size, tell->progress->context);
}

static int WorkersFor(int threads)
{
    int wanted = threads > 0 ? threads : (int)ProcessorCount() - 1;
    if (wanted < 1)
        wanted = 1;
    return wanted < BATCH_RING_MOST_WORKERS ? wanted : BATCH_RING_MOST_WORKERS;
}

/* The batches of a large file decoded and digested ahead by the ring, their registers
   joined here in order; false when progress asked to stop. */
/* A string variable's checksum of a batch is joined after the batches before by a product
   whose factor comes from its length, some hundred values' work: a batch of fewer cases
   than this, of a survey with strings, is digested by the reader in order, each register
   taken on from the last, the batches decoded ahead as the values compare decodes them. */
enum { FEWEST_CASES_JOINED = 64 };

static bool JoinsPay(const FingerprintPlan *plan, const CaseBatch *batch)
{
    if (!plan->per_variable || batch->capacity >= FEWEST_CASES_JOINED)
        return true;
    return std::find(plan->number_offset.begin(), plan->number_offset.end(), kNoNumber) == plan->number_offset.end();
}

static bool FingerprintInRing(const FingerprintPlan *plan, CaseBatch *batch, const FingerprintOptions *options,
                              BatchRegisters *whole)
{
    std::unique_ptr<RingFingerprint> run(new RingFingerprint());
    run->plan = plan;
    RingDigest digest = {DigestInRing, run.get()};
    bool joined = JoinsPay(plan, batch);
    RingOptions ring_options = {WorkersFor(options->threads), joined ? &digest : NULL, joined};
    std::unique_ptr<Crc32Shifter> shifter(new Crc32Shifter());
    FingerprintProgress tell = {options->progress, 0};
    BatchRing ring;
    StartBatchRingWith(batch, &ring_options, &ring);
    CaseRows cases;
    bool going = true;
    while (going && NextRingRows(&ring, &cases)) {
        if (joined)
            JoinBatch(plan, cases.count, &run->slots[RingSlotOf(&ring)], shifter.get(), whole);
        else
            DigestBatch(plan, &cases, &run->rooms[0], whole);
        going = TellProgress(&tell, &plan->source->layout, cases.reached);
    }
    StopBatchRing(&ring);
    /* the end of the data is where the reading ends, wherever the last batch's bytes did */
    if (going && batch->fault.kind == DATA_FAULT_NONE)
        going = TellProgress(&tell, &plan->source->layout, plan->source->layout.file_size);
    return going;
}

/* The batches of a small file, on the caller's thread, each taken on from the last. */
static void FingerprintInTurn(const FingerprintPlan *plan, CaseBatch *batch, BatchRegisters *whole)
{
    CanonicalRoom room;
    while (NextCaseBatch(batch) > 0) {
        CaseRows cases = BatchRows(batch);
        DigestBatch(plan, &cases, &room, whole);
    }
}

/* A name's first eight bytes as one number that orders as the bytes do, a shorter name's
   filled with zeros: names that differ there are ordered by a comparison of numbers. */
static uint64_t NamePrefix(std::string_view name)
{
    const unsigned char *bytes = (const unsigned char *)name.data();
    size_t size = name.size();
    if (size >= WORD_BYTES)
        return LoadU64Big(bytes);
    /* A shorter name as two reads of its first and its last bytes, which may overlap,
       each shifted to its place: a loop over the bytes took a shift a byte, and bytes
       copied to a word on the stack stalled the load of it on every name. */
    if (size >= 4)
        return (uint64_t)LoadU32Big(bytes) << 32 | (uint64_t)LoadU32Big(bytes + size - 4) << (64 - 8 * size);
    if (size >= 2)
        return (uint64_t)(bytes[0] << 8 | bytes[1]) << 48 | (uint64_t)(bytes[size - 2] << 8 | bytes[size - 1])
                                                              << (64 - 8 * size);
    return size == 1 ? (uint64_t)bytes[0] << 56 : 0;
}

/* The bytes that a variable's place takes at the end of its key: as few as hold the
   places of count variables, at most four (a case has fewer units than 2^31). */
static int PlaceBytes(size_t count)
{
    int bytes = 1;
    while (bytes < 4 && ((count - 1) >> (8 * bytes)) != 0)
        bytes++;
    return bytes;
}

/* The variables in the order of their names, those of one name in their own order: each
   as one number, its name's first bytes above its place, sorted as numbers (in half the
   time of pairs of them), and only the few that begin alike there then by their whole
   names. */
static void SortByName(const std::vector<std::string_view> &names, std::vector<size_t> *order)
{
    if (names.empty())
        return;
    const int place_bits = 8 * PlaceBytes(names.size());
    const uint64_t place_mask = (1ull << place_bits) - 1;
    std::vector<uint64_t> keys(names.size());
    for (size_t v = 0; v < names.size(); v++)
        keys[v] = (NamePrefix(names[v]) & ~place_mask) | (uint64_t)v;
    std::sort(keys.begin(), keys.end());
    bool ties = false;
    (*order)[0] = (size_t)(keys[0] & place_mask);
    for (size_t k = 1; k < keys.size(); k++) {
        (*order)[k] = (size_t)(keys[k] & place_mask);
        ties |= (keys[k] >> place_bits) == (keys[k - 1] >> place_bits);
    }
    for (size_t first = 0, end = 0; ties && first < keys.size(); first = end) {
        for (end = first + 1; end < keys.size() && (keys[end] >> place_bits) == (keys[first] >> place_bits);)
            end++;
        if (end - first > 1)
            std::stable_sort(order->begin() + (std::ptrdiff_t)first, order->begin() + (std::ptrdiff_t)end,
                             [&](size_t x, size_t y) { return names[x] < names[y]; });
    }
}

/* A variable's matching name: the dictionary's, where it lies, or one made into made,
   which holds room for all the variables' once it holds any, so that none moves. */
static std::string_view MatchingNameOf(const ValuesSource *source, size_t v, std::vector<std::string> *made)
{
    const DictionaryVariable &variable = source->dictionary.variables[v];
    if (!variable.matching_name.empty())
        return variable.matching_name;
    if (made->empty())
        made->reserve(source->dictionary.variables.size());
    made->push_back(MatchingName(variable, source->encoding));
    return made->back();
}

/* The plan, and the variables' matching names, from one pass over the variables: a wide
   survey's records are each read once. */
static void MakePlan(const ValuesSource *source, bool per_variable, FingerprintPlan *plan,
                     std::vector<std::string> *made, std::vector<std::string_view> *matching)
{
    const std::vector<DictionaryVariable> &variables = source->dictionary.variables;
    plan->source = source;
    plan->per_variable = per_variable;
    plan->kernel = Crc32BestKernel();
    plan->case_bytes = (uint64_t)source->layout.case_units * UNIT_SIZE;
    plan->pieces.resize(variables.size());
    plan->number_offset.resize(variables.size());
    plan->by_name.resize(variables.size());
    matching->resize(variables.size());
    /* a case's room is the same in any order: summed here, in the order of the file */
    plan->case_room = 0;
    for (size_t v = 0; v < variables.size(); v++) {
        plan->by_name[v] = v;
        (*matching)[v] = MatchingNameOf(source, v, made);
        bool string = variables[v].type == VARIABLE_STRING;
        plan->number_offset[v] = string ? kNoNumber : (uint64_t)variables[v].first_unit * UNIT_SIZE;
        plan->case_room += string ? STRING_HEAD_SIZE : NUMBER_CANONICAL_SIZE;
        if (!string)
            continue;
        StringPieces(&variables[v], &plan->pieces[v]);
        for (const StringPiece &piece : plan->pieces[v])
            plan->case_room += piece.length;
    }
    SortByName(*matching, &plan->by_name);
    plan->stream.resize(variables.size());
    for (size_t k = 0; k < variables.size(); k++)
        plan->stream[k] = StreamStep{plan->number_offset[plan->by_name[k]], plan->by_name[k]};
}

/* The names in the order of the case stream, each after its length: where the stream
   starts. */
static std::string NamesForm(const FingerprintPlan *plan, const std::vector<std::string_view> &matching)
{
    size_t size = 0;
    for (std::string_view name : matching)
        size += LENGTH_BYTES + name.size();
    std::string names(size, '\0');
    unsigned char *at = (unsigned char *)&names[0];
    for (size_t v : plan->by_name) {
        PutWord32(at, (uint32_t)matching[v].size());
        memcpy(at + LENGTH_BYTES, matching[v].data(), matching[v].size());
        at += LENGTH_BYTES + matching[v].size();
    }
    return names;
}

void FingerprintValues(const ValuesSource *source, ValuesFingerprint *fingerprint)
{
    FingerprintOptions options;
    FingerprintValuesWith(source, &options, fingerprint);
}

void FingerprintValuesWith(const ValuesSource *source, const FingerprintOptions *options,
                           ValuesFingerprint *fingerprint)
{
    *fingerprint = ValuesFingerprint();
    if (!source->readable) {
        fingerprint->problem = source->problem;
        return;
    }
    const DataLayout &layout = source->layout;
    bool in_turn = layout.file_size < layout.data_start || layout.file_size - layout.data_start < kSmallestDataAhead;
    std::unique_ptr<CaseBatch> batch(new CaseBatch());
    if (!OpenCaseBatch(source, batch.get(), in_turn)) {
        fingerprint->problem = batch->fault.text;
        return;
    }
    FingerprintPlan plan;
    std::vector<std::string> made;
    std::vector<std::string_view> matching;
    MakePlan(source, options->per_variable, &plan, &made, &matching);
    BatchRegisters whole;
    ClearRegisters(&plan, kPreset, &whole);
    std::string names = NamesForm(&plan, matching);
    whole.stream = Crc32UpdateWith(plan.kernel, whole.stream, (const unsigned char *)names.data(), names.size());
    bool going = true;
    if (in_turn)
        FingerprintInTurn(&plan, batch.get(), &whole);
    else
        going = FingerprintInRing(&plan, batch.get(), options, &whole);
    if (going) {
        fingerprint->computed = true;
        fingerprint->cases = batch->first_case + batch->count;
        fingerprint->fault = batch->fault;
        const std::vector<DictionaryVariable> &variables = source->dictionary.variables;
        for (size_t v = 0; v < variables.size() && options->per_variable; v++)
            fingerprint->variables.push_back(VariableFingerprint{
                DecodeText(variables[v].name, source->encoding, UNDECODED_KEPT), ~whole.variables[v]});
        fingerprint->case_stream = ~whole.stream;
        if (options->seen != NULL)
            *options->seen = DataSeen{layout, fingerprint->cases, batch->finished && batch->fault.kind == DATA_FAULT_NONE};
    } else {
        fingerprint->problem = "the reading was stopped";
    }
    CloseCaseBatch(batch.get());
}
