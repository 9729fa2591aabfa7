#include "data/values_fingerprint.h"

#include <string.h>

#include <algorithm>

#include "crc/crc32_kernels.h"
#include "data/batch_ring.h"
#include "data/case_batch.h"
#include "data/value_text.h"
#include "dictionary/text_encoding.h"

const char kValuesChecksumName[] = "CRC-32";

static const uint32_t kPreset = 0xFFFFFFFFu;
enum { TAG_NUMBER = 'N', TAG_STRING = 'S' };

static void AppendWord32(std::string *out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out->push_back((char)(value >> (8 * i)));
}

static bool IsAscii(const unsigned char *bytes, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

enum { NUMBER_CANONICAL_SIZE = 9, WORD_BYTES = 8 };

/* The bytes of pieces at row without their trailing blanks. */
static uint64_t TrimmedLength(const unsigned char *row, const std::vector<StringPiece> &pieces)
{
    uint64_t length = 0;
    for (const StringPiece &piece : pieces)
        length += piece.length;
    for (size_t k = pieces.size(); k > 0; k--) {
        const unsigned char *bytes = row + pieces[k - 1].offset;
        uint64_t kept = pieces[k - 1].length;
        while (kept > 0 && bytes[kept - 1] == ' ')
            kept--;
        length -= pieces[k - 1].length - kept;
        if (kept > 0)
            break;
    }
    return length;
}

/* A string of pieces in ASCII, its canonical form taken where the pieces lie; false, and
   nothing written, for any other text. */
static bool AppendAsciiPieces(const unsigned char *row, const std::vector<StringPiece> &pieces, std::string *out)
{
    uint64_t length = TrimmedLength(row, pieces);
    uint64_t left = length;
    for (size_t k = 0; k < pieces.size() && left > 0; k++) {
        uint64_t take = pieces[k].length < left ? pieces[k].length : left;
        if (!IsAscii(row + pieces[k].offset, (size_t)take))
            return false;
        left -= take;
    }
    out->push_back((char)TAG_STRING);
    AppendWord32(out, (uint32_t)length);
    left = length;
    for (size_t k = 0; k < pieces.size() && left > 0; k++) {
        uint64_t take = pieces[k].length < left ? pieces[k].length : left;
        out->append((const char *)row + pieces[k].offset, (size_t)take);
        left -= take;
    }
    return true;
}

static void AppendCanonical(const CaseRows *rows, int64_t i, const DictionaryVariable *variable, int encoding,
                            const std::vector<StringPiece> &pieces, std::string *scratch, std::string *out)
{
    if (variable->type != VARIABLE_STRING) {
        double value = CaseNumber(rows, i, variable);
        if (value == 0)
            value = 0;   /* -0 becomes +0 */
        uint64_t bits;
        memcpy(&bits, &value, sizeof bits);
        char canonical[NUMBER_CANONICAL_SIZE];
        canonical[0] = (char)TAG_NUMBER;
        for (int k = 0; k < WORD_BYTES; k++)
            canonical[1 + k] = (char)(bits >> (8 * k));
        out->append(canonical, sizeof canonical);
        return;
    }
    const unsigned char *row = rows->units + (uint64_t)i * (uint64_t)rows->source->layout.case_units * UNIT_SIZE;
    /* a very long string without its copy joined from the segments */
    if (variable->segments.size() > 1 && AppendAsciiPieces(row, pieces, out))
        return;
    size_t length = 0;
    const unsigned char *bytes = CaseString(rows, i, variable, scratch, &length);
    out->push_back((char)TAG_STRING);
    /* ASCII is its own UTF-8, and the trailing blanks are already off */
    if (IsAscii(bytes, length)) {
        AppendWord32(out, (uint32_t)length);
        out->append((const char *)bytes, length);
        return;
    }
    std::string text = StringAsUtf8(bytes, length, encoding);
    AppendWord32(out, (uint32_t)text.size());
    out->append(text);
}

static uint32_t Update(int kernel, uint32_t crc, const std::string &bytes)
{
    return Crc32UpdateWith(kernel, crc, (const unsigned char *)bytes.data(), bytes.size());
}

/* A batch's canonical bytes, made once per value: each variable's values one after the
   other in one buffer, with the bounds of each (variable v's value i from bounds[v * (count
   + 1) + i] to the next), from which the case stream is put together. */
struct CanonicalBatch {
    std::vector<std::vector<StringPiece> > pieces;   /* of each string variable */
    std::string columns;
    std::vector<size_t> bounds;
    std::string rows;
    std::string scratch;
};

static void FingerprintBatch(const ValuesSource *source, const CaseRows *cases, const std::vector<size_t> &by_name,
                             int kernel, CanonicalBatch *made, std::vector<uint32_t> *crc, uint32_t *stream_crc)
{
    const std::vector<DictionaryVariable> &variables = source->dictionary.variables;
    size_t count = (size_t)cases->count, stride = count + 1;
    std::string &columns = made->columns;
    columns.clear();
    made->bounds.resize(variables.size() * stride);
    for (size_t v = 0; v < variables.size(); v++) {
        size_t *bounds = &made->bounds[v * stride];
        bounds[0] = columns.size();
        for (size_t i = 0; i < count; i++) {
            AppendCanonical(cases, (int64_t)i, &variables[v], source->encoding, made->pieces[v], &made->scratch,
                            &columns);
            bounds[i + 1] = columns.size();
        }
        (*crc)[v] = Crc32UpdateWith(kernel, (*crc)[v], (const unsigned char *)columns.data() + bounds[0],
                                    bounds[count] - bounds[0]);
    }
    made->rows.clear();
    for (size_t i = 0; i < count; i++)
        for (size_t v : by_name) {
            const size_t *bounds = &made->bounds[v * stride + i];
            made->rows.append(columns, bounds[0], bounds[1] - bounds[0]);
        }
    *stream_crc = Update(kernel, *stream_crc, made->rows);
}

/* Data shorter than this are decoded on the caller's thread: the ring's threads take
   longer to start than a few batches take to decode, and an archive holds thousands of
   such files. */
static const uint64_t kSmallestDataAhead = 4u << 20;

/* The batches decoded ahead by the ring, as the values compare reads them; a small
   file's on the caller's thread. */
static void FingerprintCases(const ValuesSource *source, CaseBatch *batch, const std::vector<size_t> &by_name,
                             std::vector<uint32_t> *crc, uint32_t *stream_crc)
{
    int kernel = Crc32BestKernel();
    size_t count = source->dictionary.variables.size();
    CanonicalBatch made;
    made.pieces.resize(count);
    for (size_t v = 0; v < count; v++)
        if (source->dictionary.variables[v].type == VARIABLE_STRING)
            StringPieces(&source->dictionary.variables[v], &made.pieces[v]);
    const DataLayout &layout = source->layout;
    CaseRows cases;
    if (layout.file_size < layout.data_start || layout.file_size - layout.data_start < kSmallestDataAhead) {
        while (NextCaseBatch(batch) > 0) {
            cases = BatchRows(batch);
            FingerprintBatch(source, &cases, by_name, kernel, &made, crc, stream_crc);
        }
        return;
    }
    BatchRing ring;
    StartBatchRing(batch, &ring);
    while (NextRingRows(&ring, &cases))
        FingerprintBatch(source, &cases, by_name, kernel, &made, crc, stream_crc);
    StopBatchRing(&ring);
}

void FingerprintValues(const ValuesSource *source, ValuesFingerprint *fingerprint)
{
    *fingerprint = ValuesFingerprint();
    if (!source->readable) {
        fingerprint->problem = source->problem;
        return;
    }
    CaseBatch *batch = new CaseBatch();
    if (!OpenCaseBatch(source, batch)) {
        fingerprint->problem = batch->fault.text;
        delete batch;
        return;
    }
    fingerprint->computed = true;
    const std::vector<DictionaryVariable> &variables = source->dictionary.variables;
    std::vector<std::string> matching(variables.size());
    std::vector<size_t> by_name(variables.size());
    for (size_t v = 0; v < by_name.size(); v++) {
        matching[v] = MatchingName(variables[v], source->encoding);
        by_name[v] = v;
    }
    std::stable_sort(by_name.begin(), by_name.end(),
                     [&](size_t x, size_t y) { return matching[x] < matching[y]; });
    std::vector<uint32_t> crc(variables.size(), kPreset);
    uint32_t stream_crc = kPreset;
    std::string names;
    for (size_t v : by_name) {
        AppendWord32(&names, (uint32_t)matching[v].size());
        names.append(matching[v]);
    }
    stream_crc = Update(Crc32BestKernel(), stream_crc, names);
    FingerprintCases(source, batch, by_name, &crc, &stream_crc);
    fingerprint->cases = batch->first_case + batch->count;
    fingerprint->fault = batch->fault;
    for (size_t v = 0; v < variables.size(); v++)
        fingerprint->variables.push_back(
            VariableFingerprint{DecodeText(variables[v].name, source->encoding, UNDECODED_KEPT), ~crc[v]});
    fingerprint->case_stream = ~stream_crc;
    CloseCaseBatch(batch);
    delete batch;
}
