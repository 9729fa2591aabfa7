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

static void AppendCanonical(const CaseRows *rows, int64_t i, const DictionaryVariable *variable, int encoding,
                            std::string *scratch, std::string *out)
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

/* A batch's canonical bytes, made once per value: a column of each variable's, with
   where each case's value ends in it, from which the case stream is put together. */
struct CanonicalBatch {
    std::vector<std::string> columns;
    std::vector<std::vector<size_t> > ends;
    std::string rows;
    std::string scratch;
};

static void FingerprintBatch(const ValuesSource *source, const CaseRows *cases, const std::vector<size_t> &by_name,
                             int kernel, CanonicalBatch *made, std::vector<uint32_t> *crc, uint32_t *stream_crc)
{
    const std::vector<DictionaryVariable> &variables = source->dictionary.variables;
    for (size_t v = 0; v < variables.size(); v++) {
        std::string &column = made->columns[v];
        std::vector<size_t> &ends = made->ends[v];
        column.clear();
        ends.clear();
        for (int64_t i = 0; i < cases->count; i++) {
            AppendCanonical(cases, i, &variables[v], source->encoding, &made->scratch, &column);
            ends.push_back(column.size());
        }
        (*crc)[v] = Update(kernel, (*crc)[v], column);
    }
    made->rows.clear();
    for (int64_t i = 0; i < cases->count; i++)
        for (size_t v : by_name) {
            size_t begin = i > 0 ? made->ends[v][(size_t)i - 1] : 0;
            made->rows.append(made->columns[v], begin, made->ends[v][(size_t)i] - begin);
        }
    *stream_crc = Update(kernel, *stream_crc, made->rows);
}

/* The batches decoded ahead by the ring, as the values compare reads them. */
static void FingerprintCases(const ValuesSource *source, CaseBatch *batch, const std::vector<size_t> &by_name,
                             std::vector<uint32_t> *crc, uint32_t *stream_crc)
{
    int kernel = Crc32BestKernel();
    size_t count = source->dictionary.variables.size();
    CanonicalBatch made;
    made.columns.resize(count);
    made.ends.resize(count);
    BatchRing ring;
    StartBatchRing(batch, &ring);
    CaseRows cases;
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
