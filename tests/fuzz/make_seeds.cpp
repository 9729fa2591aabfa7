/* Writes the seed corpora of the fuzz targets from the test fixtures, and report
   seeds from the analysis of any .sav files named after the folder (PSPP's, say).
   Usage: make_seeds CORPUS_DIR [FILE.sav...]
   With --big-endian-twins FOLDER..., it adds to each folder the big-endian twin of each
   of its files that the swap can walk, big_endian_NAME, so that every target that reads
   a file's words starts from files in both orders. */
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "manifest/entry.h"
#include "report_fuzz_input.h"
#include "big_endian_fixture.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

// Opening with "wb" empties an existing file, so a second run replaces seeds of the same name, and
// the bytes go out without any line-end translation.
static bool WriteSeed(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == NULL)
        return false;
    fwrite(bytes.data(), 1, bytes.size(), file);
    return fclose(file) == 0;
}

// Built from the two iterators, so zero bytes inside a SAV file are kept; a constructor taking a C
// string would stop at the first one.
static std::string AsText(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// The order matters: a fixture's place in this vector becomes the number in its seed names and
// picks its path in main and in WriteManifestSeeds. Later fixtures copy an earlier one and change
// a few fields, so a change to compressed also reaches uncompressed, too_many_units and
// unterminated.
static std::vector<SavFixture> Fixtures()
{
    std::vector<SavFixture> fixtures;
    SavFixture minimal;
    minimal.case_units_given = true;
    fixtures.push_back(minimal);

    SavFixture compressed;
    // A 20-byte string takes three 8-byte units (20 / 8, rounded up), so the variable appended
    // after it falls on unit 4, the one weight_index names below.
    compressed.records = StringVariable(20);
    compressed.records.push_back(SavVariableRecord());
    compressed.records.back().label_flag = 1;
    // 21 characters, not a multiple of 4, so the label needs padding in the file.
    compressed.records.back().label = "a label of odd length";
    compressed.records.back().missing_count = -3;
    compressed.weight_index = 4;
    compressed.case_count = 2;
    // Two cases of four units take eight one-byte codes, which 1 to 8 supply.
    compressed.data = {1, 2, 3, 4, 5, 6, 7, 8, 252, 0, 0};
    fixtures.push_back(compressed);

    SavFixture uncompressed = compressed;
    uncompressed.compression = 0;
    // Replaces the copied codes as a whole, since with compression 0 the data are plain values;
    // the case count of 2 stays.
    uncompressed.data.assign(40, 0x41);
    fixtures.push_back(uncompressed);

    SavFixture too_many_units = compressed;
    // The count of 1000 is far above the few records carried over from compressed.
    too_many_units.case_units_given = true;
    too_many_units.case_units = 1000;
    fixtures.push_back(too_many_units);

    SavFixture negative_label;
    negative_label.records.resize(1);
    negative_label.records[0].label_flag = 1;
    negative_label.records[0].label = "x";
    // A length that contradicts the one-character label: taken as an unsigned word, -8 would be
    // 4294967288.
    negative_label.records[0].label_length = -8;
    negative_label.records[0].raw_label_length = true;
    fixtures.push_back(negative_label);

    SavFixture unterminated = compressed;
    unterminated.terminated = false;
    fixtures.push_back(unterminated);

    SavFixture foreign = minimal;
    foreign.magic = SAV_MAGIC_ZLIB;
    fixtures.push_back(foreign);
    return fixtures;
}

// A seed is two 16-bit numbers, low byte first, then the command line without its terminator. The
// row {1, 8, ...} starts with the bytes 01 00 08 00.
static void WriteArgumentSeeds(const std::string &folder)
{
    struct Line {
        unsigned index;
        unsigned result_size;
        const char *line;
    };
    // The rows vary one difficulty at a time: missing, empty and unclosed arguments, a tab as
    // separator, quotes inside a word, leading blanks. Sizes 8 and 0 leave too little room for the
    // argument asked for, and the last row asks for index 3 where the line has arguments 0 to 2.
    const Line lines[] = {
        {0, 128, "morvanik.exe"},
        {1, 128, "\"C:\\Program Files\\MORVANIK\\morvanik.exe\" \"D:\\data files\\survey 2026.sav\""},
        {1, 128, "morvanik.exe  "},
        {1, 128, "morvanik.exe \"\""},
        {1, 128, "morvanik.exe \"odd"},
        {1, 128, "morvanik.exe\tfile.sav"},
        {1, 128, "morvanik.exe a\"b c\"d e"},
        {2, 128, "   morvanik.exe one two"},
        {1, 8, "morvanik.exe longer-than-the-buffer.sav"},
        {1, 0, "morvanik.exe x"},
        {3, 16, "a \"\xFE \xFF\" \t\t b"},
    };
    int number = 0;
    for (const Line &line : lines) {
        std::string seed;
        seed.push_back((char)(line.index & 0xFF));
        seed.push_back((char)(line.index >> 8));
        seed.push_back((char)(line.result_size & 0xFF));
        seed.push_back((char)(line.result_size >> 8));
        seed += line.line;
        WriteSeed(folder + "/line" + std::to_string(number++), seed);
    }
}

/* Manifests of the fixtures, as --manifest writes them, under names that need quoting,
   hex and apostrophes, and one of a file that failed. */
static void WriteManifestSeeds(const std::string &folder, const std::vector<SavFixture> &fixtures)
{
    // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
    // and the "e" of "es" is one.
    const std::string paths[] = {"plain.sav", "sub/\"quoted, with comma\".sav", "-minus/=formula.sav",
                                 "donn\xC3\xA9" "es/\xFE\xFF.sav", "line\r\nend.sav", "'apostrophe.sav"};
    // Only the combined manifest starts with the UTF-8 byte order mark; the single ones start at
    // the header row, so both openings are in the corpus.
    std::string all = std::string("\xEF\xBB\xBF") + ManifestHeaderRow();
    int number = 0;
    for (const SavFixture &fixture : fixtures) {
        Bytes bytes = BuildSav(fixture);
        SavAnalysis analysis;
        // The code isn't tested here: a refused fixture still gives a row, with its failure code,
        // where WriteReportSeed would write nothing.
        int code = AnalyzeHeldBytes(bytes.data(), bytes.size(), &analysis);
        // Six paths serve seven fixtures, so the number at the end keeps them distinct: fixtures 0
        // and 6 become plain.sav0 and plain.sav6. Without it manifest_all would hold a path twice.
        std::string row = ManifestRow(MakeManifestEntry(paths[number % 6] + std::to_string(number), code, &analysis));
        WriteSeed(folder + "/manifest" + std::to_string(number), ManifestHeaderRow() + row);
        all += row;
        number++;
    }
    WriteSeed(folder + "/manifest_all", all);
}

// Bytes whose analysis fails leave no seed, so the numbers of the analysis files can have gaps.
static void WriteReportSeed(const std::string &folder, int number, const Bytes &bytes, const std::string &path)
{
    SavAnalysis analysis;
    if (AnalyzeHeldBytes(bytes.data(), bytes.size(), &analysis) == SAV_OK)
        WriteSeed(folder + "/analysis" + std::to_string(number), WriteReportInput(analysis, path));
}

// Appends to bytes without clearing it, so the caller passes an empty one.
static bool ReadSeed(const std::string &path, Bytes *bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return false;
    // An int, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = fgetc(file)) != EOF)
        bytes->push_back((unsigned char)c);
    fclose(file);
    return true;
}

// An array rather than a pointer, so that sizeof kTwinPrefix - 1 gives its 11 characters.
static const char kTwinPrefix[] = "big_endian_";

// The names are collected before the first twin is written, because readdir may or may not return
// files added during the listing. Skipping names that already have the prefix keeps a second run
// from making twins of twins.
static void WriteBigEndianTwins(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *directory = opendir(folder.c_str());
    if (directory == NULL)
        return;
    for (struct dirent *entry = readdir(directory); entry != NULL; entry = readdir(directory))
        if (entry->d_name[0] != '.' && strncmp(entry->d_name, kTwinPrefix, sizeof kTwinPrefix - 1) != 0)
            names.push_back(entry->d_name);
    closedir(directory);
    for (const std::string &name : names) {
        Bytes bytes;
        // Stays empty for a file that is unreadable, too short or without the magic, and an empty
        // twin isn't written.
        Bytes twin;
        if (ReadSeed(folder + "/" + name, &bytes) && bytes.size() >= SAV_MINIMUM_FILE_SIZE &&
            memcmp(bytes.data(), SAV_MAGIC, SAV_MAGIC_SIZE) == 0)
            twin = SwappedToBigEndian(bytes);
        if (!twin.empty())
            WriteSeed(folder + "/" + kTwinPrefix + name, AsText(twin));
    }
}

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "--big-endian-twins") == 0) {
        for (int i = 2; i < argc; i++)
            WriteBigEndianTwins(argv[i]);
        return 0;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: make_seeds CORPUS_DIR [FILE.sav...]\n");
        return 2;
    }
    std::string corpus = argv[1];
    // The seed writers below build their paths from these names, and fopen doesn't create folders,
    // so the two must agree.
    const char *targets[] = {"analysis", "command_argument", "report", "manifest"};
    for (const char *target : targets)
        mkdir((corpus + "/" + target).c_str(), 0755);

    // The third path is the longest that fits a buffer of REPORT_PATH_SIZE with its terminator.
    const std::string paths[] = {"relative/file.sav", "/absolute/../file.sav",
                                 std::string(REPORT_PATH_SIZE - 1, 'p'), "/donn\xC3\xA9" "es/\xFE\xFF.sav"};
    std::vector<SavFixture> fixtures = Fixtures();
    int number = 0;
    for (const SavFixture &fixture : fixtures) {
        Bytes bytes = BuildSav(fixture);
        WriteSeed(corpus + "/analysis/fixture" + std::to_string(number), AsText(bytes));
        WriteReportSeed(corpus + "/report", number, bytes, paths[number % 4]);
        number++;
    }
    // Numbering goes on after the fixtures: with seven of them, the first file read can become
    // analysis7. A file that can't be opened is skipped and uses up no number.
    for (int i = 2; i < argc; i++) {
        Bytes bytes;
        FILE *file = fopen(argv[i], "rb");
        if (file == NULL)
            continue;
        int c;
        while ((c = fgetc(file)) != EOF)
            bytes.push_back((unsigned char)c);
        fclose(file);
        WriteReportSeed(corpus + "/report", number++, bytes, argv[i]);
    }
    WriteArgumentSeeds(corpus + "/command_argument");
    WriteManifestSeeds(corpus + "/manifest", fixtures);
    return 0;
}
