#include "content_fingerprint.h"

#include <stdint.h>

#include <vector>

#include "compare/dictionary_fingerprint.h"
#include "data/values_fingerprint.h"
#include "data/values_source.h"
#include "platform/file_access.h"
#include "report/report.h"

static std::string FingerprintText(const char *checksum_name, uint32_t checksum)
{
    char digits[HEX8_TEXT_SIZE];
    return std::string(checksum_name) + ":" + FormatHex8(checksum, digits, sizeof digits);
}

static std::string ValuesText(const ValuesSource *source)
{
    ValuesFingerprint fingerprint;
    FingerprintValues(source, &fingerprint);
    if (!fingerprint.computed || fingerprint.fault.kind != DATA_FAULT_NONE)
        return std::string();
    return FingerprintText(kValuesChecksumName, fingerprint.case_stream);
}

/*
 * A small file is read whole rather than mapped: with -j, mapping takes the process's
 * address-space lock and unmapping interrupts every core that runs one of its threads,
 * which for a file of a few pages costs many times the reading (the analysis reads such
 * files whole for the same reason). True, and the bytes, when the file is that small.
 */
static const uint64_t kLargestFileRead = 64u << 10;

static bool ReadSmallFile(const std::string &path, std::vector<unsigned char> *bytes)
{
    SavFile file = {};
    int code = SavFileOpen(path.c_str(), &file);
    if (code == SAV_OK)
        code = SavFileGetSize(&file);
    bool small = code == SAV_OK && file.size <= kLargestFileRead;
    if (small) {
        bytes->resize((size_t)file.size);
        small = SavFileReadStart(&file, bytes->data(), (uint32_t)file.size) == SAV_OK;
    }
    SavFileRelease(&file);
    return small;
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
    std::vector<unsigned char> bytes;
    if (ReadSmallFile(path, &bytes)) {
        OpenValuesBytes(bytes.data(), bytes.size(), &source);
    } else if (OpenValuesSource(path.c_str(), &source) != SAV_OK) {
        return fingerprints;
    }
    Fingerprint(&source, &fingerprints);
    CloseValuesSource(&source);
    return fingerprints;
}
