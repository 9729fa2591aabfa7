#include "check/verdict.h"

#include <stdio.h>

#include "content_fingerprint.h"
#include "platform/file_system.h"
#include "sav/sav_analysis.h"

static void AddPart(std::string *parts, const char *part)
{
    if (!parts->empty())
        parts->append(", ");
    parts->append(part);
}

enum Agreement { AGREE, DISAGREE, NOT_COMPARED };

/* Fingerprints are compared only where both sides have one, by the same checksum. */
static Agreement Compared(const std::string &recorded, const std::string &now)
{
    if (recorded.empty() || now.empty())
        return NOT_COMPARED;
    return recorded == now ? AGREE : DISAGREE;
}

/* Why a part's fingerprints weren't compared: the manifest holds none, or none could be
   taken of the file now (its dictionary or its data damaged since). */
static std::string NotCompared(const char *part, const char *fingerprint, const std::string &recorded)
{
    if (recorded.empty())
        return std::string(part) + " not compared (no " + fingerprint + " fingerprint in the manifest)";
    return std::string(part) + " not compared (the file's " + part + " can't all be read now)";
}

/*
 * The content of a file whose dictionary or data bytes changed: its definitions by the
 * dictionary fingerprints where the dictionary's bytes changed (unchanged bytes are the
 * same definitions), its values by their fingerprints. Only both agreeing make "the same
 * content", which counts as OK.
 */
static CheckVerdict JudgeContent(const ManifestEntry &recorded, const ManifestEntry &now, bool dictionary_changed,
                                 const std::string &parts)
{
    bool older = recorded.version < MANIFEST_FOLDED_FINGERPRINTS;
    Agreement definitions = dictionary_changed ? Compared(recorded.dictionary_fingerprint, now.dictionary_fingerprint)
                                               : AGREE;
    Agreement values = Compared(recorded.values_fingerprint, now.values_fingerprint);
    if (definitions == AGREE && values == AGREE && !older)
        return {CHECK_SAME_CONTENT, "changed: " + parts + "; same variables and values, stored differently"};
    std::string text = "changed: " + parts + "; ";
    /* A manifest made without --content. */
    if (recorded.values_fingerprint.empty() && !dictionary_changed)
        return {CHECK_CHANGED, text + "content not compared (no values fingerprint in the manifest)"};
    if (recorded.values_fingerprint.empty() && recorded.dictionary_fingerprint.empty())
        return {CHECK_CHANGED, text + "content not compared (no fingerprints in the manifest)"};
    /* Taken another way: equal content may have other fingerprints of that kind. */
    if (recorded.version < MANIFEST_FOLDED_FINGERPRINTS)
        return {CHECK_CHANGED, text + "content not compared: fingerprints of an older version"};
    if (dictionary_changed) {
        if (definitions == NOT_COMPARED)
            text += NotCompared("definitions", "dictionary", recorded.dictionary_fingerprint);
        else
            text += definitions == AGREE ? "the same definitions" : "the definitions differ";
        text += ", ";
    }
    if (values == NOT_COMPARED)
        text += NotCompared("values", "values", recorded.values_fingerprint);
    else
        text += values == AGREE ? "the same values" : "the values differ";
    return {CHECK_CHANGED, text};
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
    if (missing)
        return {CHECK_MISSING, "missing"};
    if (now.result != SAV_OK) {
        if (recorded.result == now.result)
            return {CHECK_FAILED, now.message + " (as recorded)"};
        return {CHECK_FAILED, now.message};
    }
    if (recorded.result != SAV_OK)
        return {CHECK_CHANGED, "changed: analysed now, recorded as " + recorded.message};
    /* a download that stopped is no file to vouch for, recorded so or not */
    if (!now.cut_short.empty())
        return {CHECK_FAILED, (recorded.cut_short.empty() ? "now cut short: " : "cut short, as recorded: ") + now.cut_short};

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
    if (parts.empty() && recorded.file_size != now.file_size)
        AddPart(&parts, "the bytes after the data");
    if (parts.empty())
        return {CHECK_OK, "OK"};
    if (content && (dictionary || data))
        return JudgeContent(recorded, now, dictionary, parts);
    return {CHECK_CHANGED, "changed: " + parts};
}

/* Only a file whose bytes changed needs its values fingerprinted, so the jobs of a run
   take those fingerprints in parallel too. */
CheckVerdict CheckAnalysedFile(const ManifestEntry &recorded, const FileOutcome &outcome, bool content)
{
    const std::string &path = *outcome.path;
    bool missing = outcome.code == SAV_ERROR_OPEN && IsAbsent(path.c_str());
    ManifestEntry now = MakeManifestEntry(recorded.path, outcome.code, &outcome.analysis, &outcome.data);
    if (content && NeedsContentFingerprints(recorded, now)) {
        ContentFingerprints fingerprints = TakeFingerprints(outcome);
        now.dictionary_fingerprint = fingerprints.dictionary;
        now.values_fingerprint = fingerprints.values;
    }
    return JudgeCheckedFile(recorded, now, missing, content);
}

const char *NotListedVerdict(void)
{
    return "not in the manifest";
}

static const char kNothingChecked[] = "no file checked: the manifest lists no file";

std::string CheckSummary(const unsigned long count[CHECK_KIND_COUNT], size_t files, bool content,
                         unsigned long not_listed, const char *line_end)
{
    enum { SUMMARY_SIZE = 300, SAME_CONTENT_SIZE = 80, NOT_LISTED_SIZE = 60 };
    char text[SUMMARY_SIZE];
    char same_content[SAME_CONTENT_SIZE] = "";
    if (content)
        snprintf(same_content, sizeof same_content, " (%lu of them with the same content)",
                 count[CHECK_SAME_CONTENT]);
    char not_listed_text[NOT_LISTED_SIZE] = "";
    if (not_listed > 0)
        snprintf(not_listed_text, sizeof not_listed_text, ", %lu not in the manifest", not_listed);
    snprintf(text, sizeof text, "%lu %s: %lu OK, %lu changed%s, %lu missing, %lu failed%s", (unsigned long)files,
             files == 1 ? "file" : "files", count[CHECK_OK], count[CHECK_CHANGED] + count[CHECK_SAME_CONTENT],
             same_content, count[CHECK_MISSING], count[CHECK_FAILED], not_listed_text);
    std::string lines = std::string(text) + line_end;
    if (files == 0)
        lines += std::string(kNothingChecked) + line_end;
    return lines;
}

/* A manifest that lists nothing records no roots either, so its check would find
   nothing wrong with any delivery. */
bool CheckAllKept(const unsigned long count[CHECK_KIND_COUNT], size_t files, bool content, unsigned long not_listed)
{
    return files > 0 && count[CHECK_OK] + (content ? count[CHECK_SAME_CONTENT] : 0) == files && not_listed == 0;
}
