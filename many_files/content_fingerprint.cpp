#include "content_fingerprint.h"

#include <stdint.h>

#include <vector>

#include "compare/dictionary_fingerprint.h"
#include "data/values_fingerprint.h"
#include "data/values_source.h"
#include "report/report.h"
#include "parallel/input_analysis.h"

static std::string FingerprintText(const char *checksum_name, uint32_t checksum)
{
    char digits[HEX8_TEXT_SIZE];
    return std::string(checksum_name) + ":" + FormatHex8(checksum, digits, sizeof digits);
}

static std::string ValuesText(const ValuesSource *source)
{
    ValuesFingerprint fingerprint;
    FingerprintOptions options;
    options.per_variable = false;   /* a manifest holds the case stream's alone */
    FingerprintValuesWith(source, &options, &fingerprint);
    if (!fingerprint.computed || fingerprint.fault.kind != DATA_FAULT_NONE)
        return std::string();
    return FingerprintText(kValuesChecksumName, fingerprint.case_stream);
}

static void Fingerprint(const ValuesSource *source, ContentFingerprints *fingerprints)
{
    uint32_t definitions = 0;
    if (!source->readable || !FingerprintDefinitions(&source->dictionary, &definitions))
        return;
    fingerprints->dictionary = FingerprintText(kDefinitionsChecksumName, definitions);
    fingerprints->values = ValuesText(source);
}

ContentFingerprints TakeFingerprints(const std::string &path)
{
    ContentFingerprints fingerprints;
    ValuesSource source;
    /* A small file is read whole, as the analysis reads it: mapping it would cost more. */
    std::vector<unsigned char> bytes;
    int code = SAV_OK;
    if (ReadSmallSavFile(path.c_str(), &bytes, &code)) {
        if (code != SAV_OK)
            return fingerprints;
        OpenValuesBytes(bytes.data(), bytes.size(), &source);
    } else if (OpenValuesSource(path.c_str(), &source) != SAV_OK) {
        return fingerprints;
    }
    Fingerprint(&source, &fingerprints);
    CloseValuesSource(&source);
    return fingerprints;
}
