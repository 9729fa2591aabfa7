/*
 * Describes the header, dictionary and data of two files side by side, and words the notes that
 * explain a difference between them. The facts of both analyses are first gathered into one pair
 * for each region, with index 0 for A and 1 for B. Each pair is then judged by checksum and length
 * and printed as one line. The header note works from the decoded header facts instead, and names
 * those that differ.
 */
#include "compare/region_lines.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "report/report.h"

// The extern declarations in region_lines.h make these two constants visible to other source
// files; a const at file level would otherwise be local to this one.
const char kHeaderNote[] =
    "the header holds the creation date and time, so two saves of the same data differ there";
const char kDictionaryNote[] =
    "the dictionary holds the writer's version, so the same data saved by another program or release differ there";

enum { REGION_LINE_SIZE = 160 };  /* the longest line, all numbers at their widest, fits */

// The header's offset and length are fixed, and the dictionary begins where the header ends, so
// only the remaining values are taken from the analyses. The results are stored by the enum's
// indexes, which callers can rely on.
void MakeRegionPairs(const SavAnalysis analysis[2], RegionPair regions[REGION_PAIR_COUNT])
{
    RegionPair header = {"header", {0, 0}, {SAV_HEADER_SIZE, SAV_HEADER_SIZE}, {0, 0}};
    RegionPair dictionary = {"dictionary", {0, 0}, {0, 0}, {SAV_HEADER_SIZE, SAV_HEADER_SIZE}};
    RegionPair data = {"data", {0, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < 2; i++) {
        header.crc[i] = analysis[i].crc_header;
        dictionary.crc[i] = analysis[i].crc_dictionary;
        dictionary.length[i] = analysis[i].dictionary_length;
        data.crc[i] = analysis[i].crc_data;
        data.length[i] = analysis[i].data_length;
        data.offset[i] = analysis[i].data_start;
    }
    regions[REGION_PAIR_HEADER] = header;
    regions[REGION_PAIR_DICTIONARY] = dictionary;
    regions[REGION_PAIR_DATA] = data;
}

// The offset is left out on purpose of the test: data that merely begins later, after a longer
// dictionary, still counts as equal.
bool RegionsEqual(const RegionPair *region)
{
    return region->crc[0] == region->crc[1] && region->length[0] == region->length[1];
}

/* Values of A come first; a single value stands for both. The offsets appear only
   when the lengths differ, since only then does the region move or end elsewhere. */
void AppendRegionLine(const RegionPair *region, const char *line_end, std::string *text)
{
    char crc_a[HEX8_TEXT_SIZE], crc_b[HEX8_TEXT_SIZE];
    FormatHex8(region->crc[0], crc_a, sizeof crc_a);
    FormatHex8(region->crc[1], crc_b, sizeof crc_b);
    /* Offsets in the report's form, as "file offset of begin data" gives them. */
    char offset_a[HEX8_TEXT_SIZE], offset_b[HEX8_TEXT_SIZE];
    FormatHex8(region->offset[0], offset_a, sizeof offset_a);
    FormatHex8(region->offset[1], offset_b, sizeof offset_b);
    char line[REGION_LINE_SIZE];
    // Each later snprintf writes at used and gets the room that is left. That holds only while the
    // line fits: snprintf returns the full length even when it cuts the text, and sizeof line -
    // used would then wrap. Longer wording needs REGION_LINE_SIZE checked again.
    int used = snprintf(line, sizeof line, "%-12s%-9s", region->name, RegionsEqual(region) ? "equal" : "differs");
    // Checksum and length are compared separately, so a line can say "differs" and yet show a
    // single checksum or a single length.
    if (region->crc[0] == region->crc[1])
        used += snprintf(line + used, sizeof line - used, "CRC32 %s", crc_a);
    else
        used += snprintf(line + used, sizeof line - used, "CRC32 %s / %s", crc_a, crc_b);
    if (region->length[0] == region->length[1])
        snprintf(line + used, sizeof line - used, ", %lu bytes", (unsigned long)region->length[0]);
    else
        snprintf(line + used, sizeof line - used, ", %lu / %lu bytes at offset %s / %s",
                 (unsigned long)region->length[0], (unsigned long)region->length[1], offset_a, offset_b);
    text->append(line);
    text->append(line_end);
}

void AppendNote(const char *note, const char *line_end, std::string *text)
{
    text->append("note: ");
    text->append(note);
    text->append(line_end);
}

// Compares the whole field and doesn't stop at a zero byte, so the size passed must be that of the
// field itself.
static bool SameBytes(const char *a, const char *b, size_t size)
{
    return memcmp(a, b, size) == 0;
}

void AppendHeaderNote(const SavHeaderFacts *a, const SavHeaderFacts *b, const char *line_end, std::string *text)
{
    // Date and time count as one fact, and the result is kept by itself because the choice of the
    // note below needs it again.
    bool creation = !SameBytes(a->creation_date, b->creation_date, sizeof a->creation_date) ||
                    !SameBytes(a->creation_time, b->creation_time, sizeof a->creation_time);
    const struct {
        bool differs;
        const char *name;
    } facts[] = {
        {creation, "creation date and time"},
        {a->compression != b->compression, "compression"},
        {a->case_count != b->case_count, "case count"},
        {a->case_units != b->case_units, "case size"},
        {a->weight_index != b->weight_index, "weight"},
    };
    std::vector<const char *> differing;
    for (const auto &fact : facts)
        if (fact.differs)
            differing.push_back(fact.name);
    // One differing fact together with creation means that it is the creation time, for which the
    // fixed note is used.
    if (differing.size() == 1 && creation) {
        AppendNote(kHeaderNote, line_end, text);
        return;
    }
    // The product name is looked at only when no other fact differs; otherwise a change in it goes
    // unmentioned.
    if (differing.empty()) {
        if (!SameBytes(a->product_name, b->product_name, sizeof a->product_name))
            AppendNote("the header differs in its product name alone: another writer", line_end, text);
        return;
    }
    std::string note = "the header differs in its ";
    // Three facts read "creation date and time, compression and case count", two are joined by
    // "and" alone. The test for i == 0 comes first, so a single fact gets no "and".
    for (size_t i = 0; i < differing.size(); i++)
        note += std::string(i == 0 ? "" : i + 1 == differing.size() ? " and " : ", ") + differing[i];
    AppendNote(note.c_str(), line_end, text);
}
