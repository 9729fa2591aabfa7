#include "content_fingerprint.h"

#include "data/values_fingerprint.h"
#include "data/values_source.h"
#include "report/report.h"

std::string ValuesFingerprintText(const std::string &path)
{
    ValuesSource source;
    if (OpenValuesSource(path.c_str(), &source) != SAV_OK)
        return std::string();
    std::string text;
    if (source.readable) {
        ValuesFingerprint fingerprint;
        FingerprintValues(&source, &fingerprint);
        if (fingerprint.computed && fingerprint.fault.kind == DATA_FAULT_NONE) {
            char digits[HEX8_TEXT_SIZE];
            text = std::string(kValuesChecksumName) + ":" + FormatHex8(fingerprint.case_stream, digits, sizeof digits);
        }
    }
    CloseValuesSource(&source);
    return text;
}
