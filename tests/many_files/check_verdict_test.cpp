// What --check says of one file, from its recorded entry and the file as it is now.
#include <string>

#include <gtest/gtest.h>

#include "check/verdict.h"
#include "manifest/entry.h"

namespace {

// The common starting point of both entries in a row. Result, version and fingerprints keep their
// defaults, and the rows depend on that: the untouched pair must come out as CHECK_OK, and the
// default version must count as one whose fingerprints can be compared.
ManifestEntry Recorded()
{
    ManifestEntry entry;
    entry.path = "a.sav";
    entry.file_size = 1036;
    entry.crc_header = 0xB373B4D6;
    entry.crc_header_undated = 0x86C24D72;
    entry.crc_dictionary = 0x895643C2;
    entry.crc_data = 0x145304E6;
    entry.dictionary_length = 684;
    entry.data_length = 176;
    return entry;
}

struct VerdictRow {
    const char *name;
    // Gets both entries, since some cases need the manifest's side altered, or both sides alike,
    // and not just the file's present state.
    void (*change)(ManifestEntry *recorded, ManifestEntry *now);
    bool missing;
    // Passed on as the last argument of JudgeCheckedFile, standing for --content; without it
    // fingerprints have no say in the verdict.
    bool content;
    CheckKind kind;
    const char *text;
};

// Also serves the "missing" row, where the entries are equal and the flag alone must decide.
void Same(ManifestEntry *, ManifestEntry *) {}
// Only the CRC over the whole header moves, B373B4D6 to B373B4D7. The undated one still matches,
// which is what earns the remark about the creation date and time.
void NewCreation(ManifestEntry *, ManifestEntry *now) { now->crc_header ^= 1; }
void NewHeader(ManifestEntry *, ManifestEntry *now)
{
    now->crc_header ^= 1;
    now->crc_header_undated ^= 1;
}
// The length goes from 684 to 692 while the CRC stays equal, so a length that differs must be
// enough to report the dictionary.
void NewDictionaryLength(ManifestEntry *, ManifestEntry *now) { now->dictionary_length += 8; }
// Flips the top bit, so a comparison that lost the high end of the CRC would miss the change.
void NewData(ManifestEntry *, ManifestEntry *now) { now->crc_data ^= 0x80000000; }
// Mixes the two kinds of evidence: the dictionary differs by its CRC, the data only by a length of
// 175 instead of 176.
void NewAll(ManifestEntry *r, ManifestEntry *now)
{
    NewHeader(r, now);
    now->crc_dictionary ^= 4;
    now->data_length--;
}
// The CRCs and part lengths all still match and the size alone grows, from 1036 to 1037, so the
// difference can only lie outside the three parts.
void NewTail(ManifestEntry *, ManifestEntry *now) { now->file_size++; }
// Writes only to its second argument. That is why callers can pass the recorded entry twice to
// make the manifest's side the failing one.
void Failing(ManifestEntry *, ManifestEntry *now)
{
    now->result = SAV_ERROR_MAGIC;
    now->message = SavResultMessage(SAV_ERROR_MAGIC);
}
// Result and message are equal on both sides, which is what adds "(as recorded)"; the kind stays
// CHECK_FAILED all the same.
void FailingAsRecorded(ManifestEntry *recorded, ManifestEntry *now)
{
    Failing(recorded, recorded);
    Failing(recorded, now);
}
void MendedSince(ManifestEntry *recorded, ManifestEntry *) { Failing(recorded, recorded); }
// The base of the content cases below. The data CRC has to differ, or the file would simply be
// unchanged and its fingerprints beside the point. Call it before any other edit of the
// fingerprints, because it sets all four.
void FingerprintsEqual(ManifestEntry *recorded, ManifestEntry *now)
{
    NewData(recorded, now);
    recorded->dictionary_fingerprint = now->dictionary_fingerprint = "crc32:11111111";
    recorded->values_fingerprint = now->values_fingerprint = "crc32:22222222";
}
// The dictionary's bytes are unchanged here, so the expected text speaks of the values and leaves
// the definitions out.
void ValuesDiffer(ManifestEntry *recorded, ManifestEntry *now)
{
    FingerprintsEqual(recorded, now);
    now->values_fingerprint = "crc32:33333333";
}
// With the dictionary unchanged and no recorded values fingerprint, nothing is left to compare,
// and the text says so of the content as a whole. DefinitionsOnlyFingerprinted is the counterpart
// in which the dictionary changed too.
void OnlyOneFingerprinted(ManifestEntry *recorded, ManifestEntry *now)
{
    FingerprintsEqual(recorded, now);
    recorded->values_fingerprint.clear();
}
/* A re-save by another writer: dictionary and data bytes differ, the values don't. */
void ValuesOnlyFingerprinted(ManifestEntry *recorded, ManifestEntry *now)
{
    FingerprintsEqual(recorded, now);
    now->crc_dictionary ^= 1;
    // Both sides lose the fingerprint, yet the expected text names the manifest as the one without
    // it.
    recorded->dictionary_fingerprint.clear();
    now->dictionary_fingerprint.clear();
}
void OtherDefinitions(ManifestEntry *recorded, ManifestEntry *now)
{
    FingerprintsEqual(recorded, now);
    now->crc_dictionary ^= 1;
    now->dictionary_fingerprint = "crc32:44444444";
}
// The dictionary's CRC differs but its fingerprint doesn't, so differing bytes in both parts still
// end as CHECK_SAME_CONTENT.
void SameDefinitionsOtherBytes(ManifestEntry *recorded, ManifestEntry *now)
{
    FingerprintsEqual(recorded, now);
    now->crc_dictionary ^= 1;
}
void SameDefinitionsOtherValues(ManifestEntry *recorded, ManifestEntry *now)
{
    SameDefinitionsOtherBytes(recorded, now);
    now->values_fingerprint = "crc32:33333333";
}
void NothingTheSame(ManifestEntry *recorded, ManifestEntry *now)
{
    OtherDefinitions(recorded, now);
    now->values_fingerprint = "crc32:33333333";
}
/* Recorded when the data were damaged: the definitions' fingerprint, none of the values. */
void DefinitionsOnlyFingerprinted(ManifestEntry *recorded, ManifestEntry *now)
{
    SameDefinitionsOtherBytes(recorded, now);
    // The definitions can still be compared and are reported as the same; only the values go
    // without a verdict, so the kind falls back to CHECK_CHANGED.
    recorded->values_fingerprint.clear();
}
/* A manifest made without --content. */
void NothingFingerprinted(ManifestEntry *recorded, ManifestEntry *now)
{
    DefinitionsOnlyFingerprinted(recorded, now);
    // The call above has already cleared the values fingerprint. With both gone, one general
    // remark replaces the separate ones on definitions and values.
    recorded->dictionary_fingerprint.clear();
}
/* A manifest of version 1, whose fingerprints were taken another way. */
void OlderFingerprints(ManifestEntry *recorded, ManifestEntry *now)
{
    FingerprintsEqual(recorded, now);
    // The fingerprints are equal, but those of version 1 can't be set against today's, so equality
    // must not lead to CHECK_SAME_CONTENT.
    recorded->version = 1;
}
void OlderFingerprintsOtherValues(ManifestEntry *recorded, ManifestEntry *now)
{
    // The reverse of the case above: here the values fingerprints differ, and the text must not
    // claim that the values do.
    ValuesDiffer(recorded, now);
    now->crc_dictionary ^= 1;
    recorded->version = 1;
}
/* Fingerprints in the manifest, but the file's data can't all be read now. */
void ValuesUnreadableNow(ManifestEntry *recorded, ManifestEntry *now)
{
    SameDefinitionsOtherBytes(recorded, now);
    // Cleared on the file's side this time, so the reason given must be the file and not the
    // manifest.
    now->values_fingerprint.clear();
}

TEST(CheckVerdict, OneLinePerFile)
{
    // The texts are compared whole, so any rewording of a verdict has to be repeated here.
    // FingerprintsEqual appears with the content flag off and on: the same entries give "changed:
    // data" first and CHECK_SAME_CONTENT second. In the last row the flag is on but only the
    // header changed, and no remark on content follows.
    const VerdictRow rows[] = {
        {"unchanged", Same, false, false, CHECK_OK, "OK"},
        {"only the creation date and time", NewCreation, false, false, CHECK_CHANGED,
         "changed: header (only the creation date and time)"},
        {"more of the header", NewHeader, false, false, CHECK_CHANGED, "changed: header"},
        {"dictionary length alone", NewDictionaryLength, false, false, CHECK_CHANGED, "changed: dictionary"},
        {"data", NewData, false, false, CHECK_CHANGED, "changed: data"},
        {"all three", NewAll, false, false, CHECK_CHANGED, "changed: header, dictionary, data"},
        {"bytes after the data", NewTail, false, false, CHECK_CHANGED, "changed: the bytes after the data"},
        {"missing", Same, true, false, CHECK_MISSING, "missing"},
        {"fails now", Failing, false, false, CHECK_FAILED, "ERROR 4  Seems not to be a SPSS file"},
        {"failed then too", FailingAsRecorded, false, false, CHECK_FAILED,
         "ERROR 4  Seems not to be a SPSS file (as recorded)"},
        {"analysed now", MendedSince, false, false, CHECK_CHANGED,
         "changed: analysed now, recorded as ERROR 4  Seems not to be a SPSS file"},
        {"same content, without --content", FingerprintsEqual, false, false, CHECK_CHANGED, "changed: data"},
        {"same content", FingerprintsEqual, false, true, CHECK_SAME_CONTENT,
         "changed: data; same variables and values, stored differently"},
        {"values differ", ValuesDiffer, false, true, CHECK_CHANGED, "changed: data; the values differ"},
        {"no fingerprint recorded", OnlyOneFingerprinted, false, true, CHECK_CHANGED,
         "changed: data; content not compared (no values fingerprint in the manifest)"},
        {"same values, definitions unknown", ValuesOnlyFingerprinted, false, true, CHECK_CHANGED,
         "changed: dictionary, data; definitions not compared (no dictionary fingerprint in the manifest), the same "
         "values"},
        {"same values, other definitions", OtherDefinitions, false, true, CHECK_CHANGED,
         "changed: dictionary, data; the definitions differ, the same values"},
        {"same values and definitions, other bytes", SameDefinitionsOtherBytes, false, true, CHECK_SAME_CONTENT,
         "changed: dictionary, data; same variables and values, stored differently"},
        {"same definitions, other values", SameDefinitionsOtherValues, false, true, CHECK_CHANGED,
         "changed: dictionary, data; the same definitions, the values differ"},
        {"other definitions and values", NothingTheSame, false, true, CHECK_CHANGED,
         "changed: dictionary, data; the definitions differ, the values differ"},
        {"definitions fingerprinted, values not", DefinitionsOnlyFingerprinted, false, true, CHECK_CHANGED,
         "changed: dictionary, data; the same definitions, values not compared (no values fingerprint in the "
         "manifest)"},
        {"nothing fingerprinted", NothingFingerprinted, false, true, CHECK_CHANGED,
         "changed: dictionary, data; content not compared (no fingerprints in the manifest)"},
        {"values unreadable now", ValuesUnreadableNow, false, true, CHECK_CHANGED,
         "changed: dictionary, data; the same definitions, values not compared (the file's values can't all be "
         "read now)"},
        {"fingerprints of version 1, the same", OlderFingerprints, false, true, CHECK_CHANGED,
         "changed: data; content not compared: fingerprints of an older version"},
        {"fingerprints of version 1, others", OlderFingerprintsOtherValues, false, true, CHECK_CHANGED,
         "changed: dictionary, data; content not compared: fingerprints of an older version"},
        {"--content on a header change", NewCreation, false, true, CHECK_CHANGED,
         "changed: header (only the creation date and time)"},
    };
    for (const VerdictRow &row : rows) {
        // Fresh entries for each row, since the change functions edit them in place and would
        // otherwise carry over into the next case.
        ManifestEntry recorded = Recorded(), now = Recorded();
        row.change(&recorded, &now);
        CheckVerdict verdict = JudgeCheckedFile(recorded, now, row.missing, row.content);
        EXPECT_EQ(verdict.kind, row.kind) << row.name << ": " << verdict.text;
        EXPECT_EQ(verdict.text, row.text) << row.name;
    }
}

}  // namespace
