/*
 * Computes checksums of a file's definitions and values as labelled text, from whichever source
 * the outcome offers. TakeFingerprints opens that source, Fingerprint takes the definitions first
 * and then the values, and the source is closed before the texts are returned. A checksum that
 * can't be taken leaves its text empty.
 */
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

static std::string ValuesText(const ValuesSource *source, const FileOutcome &outcome)
{
    ValuesFingerprint fingerprint;
    FingerprintOptions options;
    options.per_variable = false;   /* a manifest holds the case stream's alone */
    options.threads = outcome.threads;
    options.progress = outcome.progress;
    options.seen = outcome.seen;
    FingerprintValuesWith(source, &options, &fingerprint);
    // Damaged data give an empty text instead of a checksum, so a comparison reports the values as
    // not compared rather than as different.
    if (!fingerprint.computed || fingerprint.fault.kind != DATA_FAULT_NONE)
        return std::string();
    return FingerprintText(kValuesChecksumName, fingerprint.case_stream);
}

static void Fingerprint(const ValuesSource *source, const FileOutcome &outcome, ContentFingerprints *fingerprints)
{
    uint32_t definitions = 0;
    // Without a definitions checksum the values are not tried either, so both texts stay empty.
    if (!source->readable || !FingerprintDefinitions(&source->dictionary, &definitions))
        return;
    fingerprints->dictionary = FingerprintText(kDefinitionsChecksumName, definitions);
    fingerprints->values = ValuesText(source, outcome);
}

/* Neither fingerprint matches variables by name, so the dictionary is read without the
   index that does. */
ContentFingerprints TakeFingerprints(const FileOutcome &outcome)
{
    ContentFingerprints fingerprints;
    ValuesSource source;
    // Bytes held in memory come first, then the mapping; the path is opened only when the outcome
    // has neither.
    if (outcome.bytes != NULL)
        OpenValuesBytes(outcome.bytes->data(), outcome.bytes->size(), &source, &kFingerprintsReading);
    else if (outcome.mapping != NULL)
        OpenValuesMapping(outcome.mapping, &source, &kFingerprintsReading);
    else if (OpenValuesSource(outcome.path->c_str(), &source, outcome.progress != NULL, &kFingerprintsReading) != SAV_OK)
        return fingerprints;
    Fingerprint(&source, outcome, &fingerprints);
    CloseValuesSource(&source);
    return fingerprints;
}
