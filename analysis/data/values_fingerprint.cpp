#include "data/values_fingerprint.h"

#include <string.h>

#include <algorithm>

#include "crc/crc32_kernels.h"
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

static void AppendCanonical(const CaseRows *rows, int64_t i, const DictionaryVariable *variable, int encoding,
                            std::string *scratch, std::string *out)
{
    if (variable->type != VARIABLE_STRING) {
        double value = CaseNumber(rows, i, variable);
        if (value == 0)
            value = 0;   /* -0 becomes +0 */
        uint64_t bits;
        memcpy(&bits, &value, sizeof bits);
        out->push_back((char)TAG_NUMBER);
        for (int k = 0; k < 8; k++)
            out->push_back((char)(bits >> (8 * k)));
        return;
    }
    size_t length = 0;
    const unsigned char *bytes = CaseString(rows, i, variable, scratch, &length);
    std::string text = StringAsUtf8(bytes, length, encoding);
    out->push_back((char)TAG_STRING);
    AppendWord32(out, (uint32_t)text.size());
    out->append(text);
}

static uint32_t Update(int kernel, uint32_t crc, const std::string &bytes)
{
    return Crc32UpdateWith(kernel, crc, (const unsigned char *)bytes.data(), bytes.size());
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
    int kernel = Crc32BestKernel();
    std::vector<uint32_t> crc(variables.size(), kPreset);
    uint32_t stream_crc = kPreset;
    std::string names;
    for (size_t v : by_name) {
        AppendWord32(&names, (uint32_t)matching[v].size());
        names.append(matching[v]);
    }
    stream_crc = Update(kernel, stream_crc, names);

    std::string scratch, column, rows;
    while (NextCaseBatch(batch) > 0) {
        CaseRows cases = BatchRows(batch);
        for (size_t v = 0; v < variables.size(); v++) {
            column.clear();
            for (int64_t i = 0; i < batch->count; i++)
                AppendCanonical(&cases, i, &variables[v], source->encoding, &scratch, &column);
            crc[v] = Update(kernel, crc[v], column);
        }
        rows.clear();
        for (int64_t i = 0; i < batch->count; i++)
            for (size_t v : by_name)
                AppendCanonical(&cases, i, &variables[v], source->encoding, &scratch, &rows);
        stream_crc = Update(kernel, stream_crc, rows);
    }
    fingerprint->cases = batch->first_case;
    fingerprint->fault = batch->fault;
    for (size_t v = 0; v < variables.size(); v++)
        fingerprint->variables.push_back(
            VariableFingerprint{DecodeText(variables[v].name, source->encoding, UNDECODED_KEPT), ~crc[v]});
    fingerprint->case_stream = ~stream_crc;
    CloseCaseBatch(batch);
    delete batch;
}
