/*
 * Judges one file by two manifest entries, the recorded one and one made from the file as it is
 * now. Failures and missing files are settled first, then the changed regions are gathered into a
 * text, and only a dictionary or data change goes on to the content's fingerprints.
 * NeedsContentFingerprints asks with the same region tests, so a caller can fill in the
 * fingerprints of now before JudgeCheckedFile needs them.
 */
#include "check_verdict.h"

#include "sav/sav_analysis.h"

static void AddPart(std::string *parts, const char *part)
{
    // The separator goes before each part but the first: "header", then "data", gives "header,
    // data".
    if (!parts->empty())
        parts->append(", ");
    parts->append(part);
}

/* Fingerprints are compared only where both sides have one, by the same checksum. */
static bool BothRecorded(const std::string &a, const std::string &b)
{
    return !a.empty() && !b.empty();
}

/*
 * The content of a file whose dictionary or data bytes changed: its values by their
 * fingerprints, its definitions by the dictionary's bytes where those are unchanged, or by
 * the dictionary fingerprints where both sides have one. Only both together make "the same
 * content".
 */
static CheckVerdict JudgeContent(const ManifestEntry &recorded, const ManifestEntry &now, bool dictionary_changed,
                                 const std::string &parts)
{
    std::string text = "changed: " + parts;
    if (!BothRecorded(recorded.values_fingerprint, now.values_fingerprint))
        return {CHECK_CHANGED, text + "; content not compared (no values fingerprint in the manifest)"};
    if (recorded.values_fingerprint != now.values_fingerprint)
        return {CHECK_CHANGED, text + "; the values differ"};
    bool definitions_known = !dictionary_changed ||
                             BothRecorded(recorded.dictionary_fingerprint, now.dictionary_fingerprint);
    if (!definitions_known)
        return {CHECK_CHANGED, text + "; the same values (the definitions have no fingerprint to compare)"};
    // Asked again for a changed dictionary, because with equal dictionary bytes one side may have
    // no fingerprint, and an empty one against a filled one would read as other definitions.
    if (dictionary_changed && recorded.dictionary_fingerprint != now.dictionary_fingerprint)
        return {CHECK_CHANGED, text + "; the same values, other definitions"};
    return {CHECK_SAME_CONTENT, text + "; same variables and values, stored differently"};
}

static bool DictionaryChanged(const ManifestEntry &recorded, const ManifestEntry &now)
{
    return recorded.crc_dictionary != now.crc_dictionary || recorded.dictionary_length != now.dictionary_length;
}

static bool DataChanged(const ManifestEntry &recorded, const ManifestEntry &now)
{
    return recorded.crc_data != now.crc_data || recorded.data_length != now.data_length;
}

bool NeedsContentFingerprints(const ManifestEntry &recorded, const ManifestEntry &now)
{
    return recorded.result == SAV_OK && now.result == SAV_OK &&
           (DictionaryChanged(recorded, now) || DataChanged(recorded, now));
}

CheckVerdict JudgeCheckedFile(const ManifestEntry &recorded, const ManifestEntry &now, bool missing, bool content)
{
    // Has to come before the result is looked at: a file that isn't there failed to open too, and
    // would be reported as CHECK_FAILED.
    if (missing)
        return {CHECK_MISSING, "missing"};
    if (now.result != SAV_OK) {
        // Failing just as recorded is still CHECK_FAILED; only the text tells the two apart.
        if (recorded.result == now.result)
            return {CHECK_FAILED, now.message + " (as recorded)"};
        return {CHECK_FAILED, now.message};
    }
    if (recorded.result != SAV_OK)
        return {CHECK_CHANGED, "changed: analysed now, recorded as " + recorded.message};

    std::string parts;
    if (recorded.crc_header != now.crc_header) {
        AddPart(&parts, recorded.crc_header_undated == now.crc_header_undated
                            ? "header (only the creation date and time)"
                            : "header");
    }
    bool dictionary = DictionaryChanged(recorded, now);
    bool data = DataChanged(recorded, now);
    if (dictionary)
        AddPart(&parts, "dictionary");
    if (data)
        AddPart(&parts, "data");
    // The size counts only when no region changed, since a longer dictionary or data changes it
    // too. With all CRCs and lengths equal and 10 bytes more in the file, the change can only lie
    // after the data.
    if (parts.empty() && recorded.file_size != now.file_size)
        AddPart(&parts, "the bytes after the data");
    if (parts.empty())
        return {CHECK_OK, "OK"};
    // A change of the header alone stays CHECK_CHANGED even with content.
    if (content && (dictionary || data))
        return JudgeContent(recorded, now, dictionary, parts);
    return {CHECK_CHANGED, "changed: " + parts};
}
