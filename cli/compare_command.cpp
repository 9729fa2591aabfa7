/*
 * Analyses two files and prints whether their header, dictionary and data agree. RunCompareCommand
 * sets the results side by side in one RegionPair for each region, index 0 for A and 1 for B, and
 * WriteRegionLine prints a line from each pair. The notes and the exit status then rest on
 * RegionsEqual, the same test the lines use.
 */
#include "compare_command.h"

#include <stdint.h>
#include <stdio.h>

#include "display_path.h"
#include "exit_status.h"
#include "failure_message.h"
#include "report/report.h"
#include "sav/sav_analysis.h"

const char kHeaderNote[] =
    "the header holds the creation date and time, so two saves of the same data differ there";
const char kDictionaryNote[] =
    "the dictionary holds the writer's version, so the same data saved by another program or release differ there";

/* One of the three regions of both files. */
struct RegionPair {
    const char *name;
    uint32_t crc[2];
    uint32_t length[2];
    uint32_t offset[2];
};

static bool RegionsEqual(const RegionPair *region)
{
    // The length is compared as well because regions of different sizes can share a CRC32.
    return region->crc[0] == region->crc[1] && region->length[0] == region->length[1];
}

/*
 * "dictionary  differs  CRC32 1A2B3C4D / 5E6F7A8B, 1234 / 1250 bytes at offset 176 / 176"
 * Values of A come first; a single value stands for both. The offsets appear only
 * when the lengths differ, since only then does the region move or end elsewhere.
 */
static void WriteRegionLine(const RegionPair *region)
{
    char crc_a[HEX8_TEXT_SIZE], crc_b[HEX8_TEXT_SIZE];
    FormatHex8(region->crc[0], crc_a, sizeof crc_a);
    FormatHex8(region->crc[1], crc_b, sizeof crc_b);
    printf("%-12s%-9s", region->name, RegionsEqual(region) ? "equal" : "differs");
    // CRC and length are tested apart, so a line that says "differs" may still show a single CRC,
    // with two lengths after it.
    if (region->crc[0] == region->crc[1])
        printf("CRC32 %s", crc_a);
    else
        printf("CRC32 %s / %s", crc_a, crc_b);
    if (region->length[0] == region->length[1])
        printf(", %lu bytes\n", (unsigned long)region->length[0]);
    else
        printf(", %lu / %lu bytes at offset %lu / %lu\n", (unsigned long)region->length[0],
               (unsigned long)region->length[1], (unsigned long)region->offset[0],
               (unsigned long)region->offset[1]);
}

int RunCompareCommand(const std::string &a, const std::string &b)
{
    SavAnalysis analysis[2];
    int code_a = AnalyzeSavFile(a.c_str(), &analysis[0]);
    int code_b = AnalyzeSavFile(b.c_str(), &analysis[1]);
    // Both files have been analysed by now, so when both fail each gets its own message.
    if (code_a != SAV_OK)
        WriteFailure(code_a, a.c_str());
    if (code_b != SAV_OK)
        WriteFailure(code_b, b.c_str());
    if (code_a != SAV_OK || code_b != SAV_OK)
        return EXIT_NOT_ANALYSED;

    // The header has a fixed size and place, so the loop fills in only its CRCs; the dictionary
    // starts right behind it in both files.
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

    printf("A  %s\n", DisplayPath(a).c_str());
    printf("B  %s\n", DisplayPath(b).c_str());
    WriteRegionLine(&header);
    WriteRegionLine(&dictionary);
    WriteRegionLine(&data);
    if (!RegionsEqual(&header))
        printf("note: %s\n", kHeaderNote);
    if (!RegionsEqual(&dictionary))
        printf("note: %s\n", kDictionaryNote);
    fflush(stdout);
    // The header is left out of the status because, as kHeaderNote says, saving the same data
    // again changes it.
    return RegionsEqual(&dictionary) && RegionsEqual(&data) ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
