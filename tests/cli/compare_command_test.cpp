// --compare: which regions are equal, the notes, and the exit statuses.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "run_cli.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

// One change to file B and what the comparison with the unchanged file A must print and return.
// The test joins verdict, header_note and values in that order and compares them with all the text
// below the region lines.
struct CompareRow {
    const char *name;
    // Gets a fresh Survey() and alters it in place before the file is built.
    void (*change)(SavFixture *b);
    const char *header;       /* "equal" or "differs" */
    const char *dictionary;
    const char *data;
    int status;
    // Without a line break at its end, as is header_note: the test adds one when the text isn't
    // empty. The text in values brings its own.
    const char *verdict;      /* the line below the regions that names the change, or "" for none */
    const char *header_note;  /* the note on what differs in the header, or "" for none */
    const char *values;       /* the values verdict, below all that */
};

void NoChange(SavFixture *) {}
void NewCreationTime(SavFixture *b) { b->creation_time = "12:34:57"; }
void NewProduct(SavFixture *b) { b->product = "@(#) SPSS DATA FILE another release"; }
// The data do hold 5 cases, ten values for two variables, so the count agrees with them and only
// the header changes.
void CaseCountGiven(SavFixture *b) { b->case_count = 5; }
void NewTimeAndCount(SavFixture *b)
{
    NewCreationTime(b);
    CaseCountGiven(b);
}
// The index counts from 1, so 1 means the first variable; the row expects "weight none / V0".
void WeightedByV0(SavFixture *b) { b->weight_index = 1; }
// Turns the fourth command from 4 into 68 (4 + 64). It is V1 of case 2, hence the "largest
// difference 64 in case 2".
void NewDataByte(SavFixture *b) { b->data[3] ^= 0x40; }
// One more value in front moves each later one a place on, so all five cases differ, and the last
// value is left over as half a case.
void LongerData(SavFixture *b) { b->data.insert(b->data.begin(), 7); }
// The new text is as long as "income", so the dictionary keeps its length and the data their
// offset.
void NewLabelText(SavFixture *b) { b->records[1].label = "incomf"; }
/* Another dictionary record, as a newer writer adds one; the header stays the same. */
void ExtraDictionaryRecord(SavFixture *b)
{
    // Five words of four bytes: the dictionary grows by the 20 bytes that a later test asserts.
    PutWord(&b->other, 7);
    PutWord(&b->other, 3);
    PutWord(&b->other, 4);
    PutWord(&b->other, 1);
    PutWord(&b->other, 0x12345678);
}
// Changes two regions at once, to show that the header's note still appears when the data differ
// too.
void NewTimeAndData(SavFixture *b)
{
    NewCreationTime(b);
    NewDataByte(b);
}

// Expected where the creation time is the only change in the header. With a second changed field,
// as in "creation time and case count", another note names both.
const char kHeaderNote[] = "note: the header holds the creation date and time, so two saves of the same data differ there";
// Used only to check that the note is absent, so the start of its text is enough.
const char kDictionaryNote[] = "note: the dictionary holds the writer's version";

/* The word after the region's name on its line of the output, or "(none)". */
std::string StatusOf(const std::string &out, const std::string &region)
{
    // The line break in front and the space behind make this match the region's name only at the
    // start of a line. The lines for A and B come first, so a region line has a line break before
    // it.
    size_t line = out.find("\n" + region + " ");
    if (line == std::string::npos)
        return "(none)";
    // Skips the line break, the name and the padding. In "dictionary  differs  CRC32" this lands
    // on the "d" of "differs", and the next space ends the word.
    size_t start = out.find_first_not_of(' ', line + 1 + region.size());
    size_t end = out.find(' ', start);
    return out.substr(start, end - start);
}

/* The lines after the three region lines. */
std::string BelowRegions(const std::string &out)
{
    size_t data = out.find("\ndata ");
    // data points at the line break before the data line, so the search starts one further on;
    // otherwise it would find that same break and return the data line too.
    size_t end = data == std::string::npos ? std::string::npos : out.find('\n', data + 1);
    return end == std::string::npos ? std::string() : out.substr(end + 1);
}

TEST(CliCompare, RegionByRegion)
{
    /* With bias 0 each command is its own value: A holds 1 2 | 3 4 | 5 6 | 7 8 | 9 10. */
    const char *const same = "cases       5\nvalues equal; stored bytecode-compressed\n";
    // The one changed command: 4 becomes 68 in case 2, so V1 has one unequal case and V0 none.
    const char *const one_byte =
        "cases       5\nvalues differ in 1 of 5 cases; stored bytecode-compressed\n"
        "  V1          1 case, largest difference 64 in case 2\n"
        "variables   2 compared, 1 equal, 1 unequal\n"
        "case 2, V1: 4 / 68\n";
    /* B: 7 1 | 2 3 | 4 5 | 6 7 | 8 9, and a 10 that the end code cuts short */
    const char *const shifted =
        "cases       5\nvalues differ in 5 of 5 cases; stored bytecode-compressed\n"
        "  V0          5 cases, largest difference 6 in case 1\n  V1          5 cases, largest difference 1 in case 1\n"
        "variables   2 compared, 0 equal, 2 unequal\n"
        "case 1, V0: 1 / 7\ncase 1, V1: 2 / 1\ncase 2, V0: 3 / 2\ncase 2, V1: 4 / 3\n"
        "case 3, V0: 5 / 4\ncase 3, V1: 6 / 5\ncase 4, V0: 7 / 6\ncase 4, V1: 8 / 7\n"
        "case 5, V0: 9 / 8\ncase 5, V1: 10 / 9\n"
        "damaged data in B, read up to case 5: the data end after 1 of the case's 2 units at offset 0000010F\n";
    // A difference in the header alone leaves the status at 0, even a new weight; one in the
    // dictionary or the data gives 1. The offset 0000010F in the shifted text is 271: B's data
    // start at 260, and the end code is the command at index 11, after 7 and the ten old values.
    const CompareRow rows[] = {
        {"equal files", NoChange, "equal", "equal", "equal", 0, "", "", same},
        {"only the creation time", NewCreationTime, "differs", "equal", "equal", 0, "", kHeaderNote, same},
        {"only the product text", NewProduct, "differs", "equal", "equal", 0,
         "definitions equal: only the writer's identification differs, \"@(#) SPSS DATA FILE MORVANIK TEST "
         "FIXTURE\" (no release) / \"@(#) SPSS DATA FILE another release\" (no release)",
         "note: the header differs in its product name alone: another writer", same},
        {"only the case count", CaseCountGiven, "differs", "equal", "equal", 0, "",
         "note: the header differs in its case count", same},
        {"creation time and case count", NewTimeAndCount, "differs", "equal", "equal", 0, "",
         "note: the header differs in its creation date and time and case count", same},
        {"only the weight", WeightedByV0, "differs", "equal", "equal", 0,
         "definitions differ: 1 difference\n  file: weight none / V0", "note: the header differs in its weight", same},
        {"only a data byte", NewDataByte, "equal", "equal", "differs", 1, "", "", one_byte},
        {"only the data length", LongerData, "equal", "equal", "differs", 1, "", "", shifted},
        {"only a label text", NewLabelText, "equal", "differs", "equal", 1,
         "definitions differ: 1 difference\n  V1: label \"income\" / \"incomf\"", "", same},
        {"a longer dictionary", ExtraDictionaryRecord, "equal", "differs", "equal", 1,
         "definitions equal: the records state the same variables and facts in other words", "", same},
        {"header and data", NewTimeAndData, "differs", "equal", "differs", 1, "", kHeaderNote, one_byte},
    };
    // A is written once and stays the same for all rows.
    std::string a = WriteTempFile("compare-a.sav", BuildSav(Survey()));
    for (const CompareRow &row : rows) {
        // Built anew for each row, so the changes don't add up from one row to the next.
        SavFixture fixture = Survey();
        row.change(&fixture);
        std::string b = WriteTempFile(std::string("compare-b-") + row.name + ".sav", BuildSav(fixture));
        CliRun run = RunCli({"--compare", a, b});
        EXPECT_EQ(run.status, row.status) << row.name << "\n" << run.out;
        EXPECT_EQ(run.err, "") << row.name;
        // The first line must be "A  " (3 characters), the path and a line break, which is where
        // the length 3 + a.size() + 1 comes from.
        EXPECT_EQ(run.out.compare(0, 3 + a.size() + 1, "A  " + a + "\n"), 0) << row.name << "\n" << run.out;
        EXPECT_EQ(StatusOf(run.out, "header"), row.header) << row.name << "\n" << run.out;
        EXPECT_EQ(StatusOf(run.out, "dictionary"), row.dictionary) << row.name << "\n" << run.out;
        EXPECT_EQ(StatusOf(run.out, "data"), row.data) << row.name << "\n" << run.out;
        std::string below = BelowRegions(run.out);
        std::string expected_below = row.verdict[0] != '\0' ? std::string(row.verdict) + "\n" : std::string();
        if (row.header_note[0] != '\0')
            expected_below += std::string(row.header_note) + "\n";
        expected_below += row.values;
        // Compares all the text below the regions, so an extra or missing note fails as much as a
        // wrong one.
        EXPECT_EQ(below, expected_below) << row.name;
        /* One writer on both sides: the note on the writer's version has no place. */
        EXPECT_EQ(run.out.find(kDictionaryNote), std::string::npos) << row.name;
    }
}

/* Values are compared whenever the files have a variable in common, a renamed one too:
   under both names. With none in common there are no values to call equal. */
void RenamedV1WithNewByte(SavFixture *b)
{
    // The position, type and label stay as they were; the output is expected to name the variable
    // under both names, "V1 -> INCOME2".
    b->records[1].name = "INCOME2";
    NewDataByte(b);
}
void TwoStringsOfBlanks(SavFixture *b)
{
    b->records = StringVariable(8);
    // The copied element belongs to the same vector; push_back must cope with that even when it
    // moves the storage. Both names are set after the copy, so the two variables differ.
    b->records.push_back(b->records[0]);
    b->records[0].name = "S0";
    b->records[1].name = "S1";
    // Ten commands of 254, each a string of eight blanks, fill five cases of two variables, as
    // many cases as A has; 252 then ends the data.
    b->data = Bytes(10, 254);
    b->data.push_back(252);
}

TEST(CliCompare, ValuesOfRenamedVariablesAreComparedAndNoneInCommonIsNoVerdictOfEqual)
{
    // The second row has no values to compare and still expects status 1, so --content doesn't
    // take "nothing compared" for "the same content".
    struct Row {
        const char *name;
        void (*change)(SavFixture *b);
        const char *values;   /* the lines from the values verdict on */
        int content_status;
    } rows[] = {
        {"renamed, a value changed", RenamedV1WithNewByte,
         "values differ in 1 of 5 cases; stored bytecode-compressed\n"
         "  V1 -> INCOME2 1 case, largest difference 64 in case 2\n"
         "variables   2 compared, 1 equal, 1 unequal\n"
         "case 2, V1 -> INCOME2: 4 / 68\n",
         1},
        {"no variable in common", TwoStringsOfBlanks,
         "no variable in common: values not compared\n"
         "only in A, not compared: V0, V1\n"
         "only in B, not compared: S0, S1\n",
         1},
    };
    std::string a = WriteTempFile("renamed-a.sav", BuildSav(Survey()));
    for (const Row &row : rows) {
        SavFixture fixture = Survey();
        row.change(&fixture);
        std::string b = WriteTempFile(std::string("renamed-b-") + row.name + ".sav", BuildSav(fixture));
        CliRun run = RunCli({"--compare", a, b, "--content"});
        EXPECT_EQ(run.status, row.content_status) << row.name << "\n" << run.out;
        size_t values = run.out.find("\ncases ");
        // Must stop the test here: the next line computes a position from this one.
        ASSERT_NE(values, std::string::npos) << row.name << "\n" << run.out;
        // Leaves out the "cases" line itself: values is the line break before it, so the search
        // from values + 1 finds the one at its end.
        std::string from_values = run.out.substr(run.out.find('\n', values + 1) + 1);
        EXPECT_EQ(from_values, row.values) << row.name << "\n" << run.out;
    }
}

TEST(CliCompare, StandardInputIsRefusedByName)
{
    std::string a = WriteTempFile("compare-stdin-a.sav", BuildSav(Survey()));
    const char kRefusal[] =
        "morvanik-cli: --compare takes two files or two folders, not standard input (-): save it to a file first.\n";
    // "-" is tried on each side, with a good file on the other, so the refusal can't depend on the
    // place. arguments[1] is the first of the two names and tells the runs apart in a failure.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--compare", "-", a}, std::vector<std::string>{"--compare", a, "-"}}) {
        CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2) << arguments[1];
        EXPECT_EQ(run.err, kRefusal) << arguments[1];
        // Nothing may be printed for the good file either: the refusal is the whole output.
        EXPECT_EQ(run.out, "") << arguments[1];
    }
}

/* A record type no dictionary holds, before the termination record. */
void UnknownRecordType(SavFixture *b) { PutWord(&b->other, 5); }

TEST(CliCompare, ContentAsksForTheSameDefinitionsAndData)
{
    // Three outcomes under --content: 0 for the same definitions and data, 1 for a difference, 2
    // when the dictionary can't be read through. The record that states nothing new gives 0 here,
    // though the plain comparison gives 1 for it.
    struct Row {
        const char *name;
        void (*change)(SavFixture *b);
        int status;
    } rows[] = {
        {"equal files", NoChange, 0},
        {"only the creation time", NewCreationTime, 0},
        {"only the product text", NewProduct, 0},
        {"a record that states nothing new", ExtraDictionaryRecord, 0},
        {"a label text", NewLabelText, 1},
        {"a data byte", NewDataByte, 1},
        {"a dictionary that can't be walked", UnknownRecordType, 2},
    };
    std::string a = WriteTempFile("content-a.sav", BuildSav(Survey()));
    for (const Row &row : rows) {
        SavFixture fixture = Survey();
        row.change(&fixture);
        std::string b = WriteTempFile(std::string("content-b-") + row.name + ".sav", BuildSav(fixture));
        CliRun run = RunCli({"--compare", a, b, "--content"});
        EXPECT_EQ(run.status, row.status) << row.name << "\n" << run.out;
        // The same pair without --content must print the same text: the option changes the exit
        // status, not the report.
        CliRun plain = RunCli({"--compare", a, b});
        EXPECT_EQ(run.out, plain.out) << row.name;
    }
}

TEST(CliCompare, LinesGiveCrcsLengthsAndTheOffsetsWhereLengthsDiffer)
{
    // B differs in the dictionary and in the data, so both lines must show two lengths, and the
    // longer dictionary makes the data start at another offset.
    SavFixture fixture_b = Survey();
    ExtraDictionaryRecord(&fixture_b);
    LongerData(&fixture_b);
    Bytes bytes_a = BuildSav(Survey());
    Bytes bytes_b = BuildSav(fixture_b);
    SavAnalysis a, b;
    // The CRCs, lengths and offsets expected below come from analysing the same bytes in memory,
    // so they needn't be written out by hand. If an analysis fails the test ends, as its numbers
    // would mean nothing.
    ASSERT_EQ(AnalyzeHeldBytes(bytes_a.data(), bytes_a.size(), &a), SAV_OK);
    ASSERT_EQ(AnalyzeHeldBytes(bytes_b.data(), bytes_b.size(), &b), SAV_OK);
    ASSERT_EQ(b.dictionary_length, a.dictionary_length + 20);
    std::string path_a = WriteTempFile("compare-lines-a.sav", bytes_a);
    std::string path_b = WriteTempFile("compare-lines-b.sav", bytes_b);

    // An equal region shows its CRC and length once, a differing one shows A's and B's with " / "
    // between. The dictionary starts at 000000B0 in both files because the header takes 176 bytes,
    // which is B0 in hexadecimal.
    std::string expected =
        "A  " + path_a + "\n" + "B  " + path_b + "\n" +
        "header      equal    CRC32 " + Hex8(a.crc_header) + ", 176 bytes\n" +
        "dictionary  differs  CRC32 " + Hex8(a.crc_dictionary) + " / " + Hex8(b.crc_dictionary) + ", " +
        std::to_string(a.dictionary_length) + " / " + std::to_string(b.dictionary_length) +
        " bytes at offset 000000B0 / 000000B0\n" +
        "data        differs  CRC32 " + Hex8(a.crc_data) + " / " + Hex8(b.crc_data) + ", " +
        std::to_string(a.data_length) + " / " + std::to_string(b.data_length) + " bytes at offset " +
        Hex8(a.data_start) + " / " + Hex8(b.data_start) + "\n" +
        "definitions equal: the records state the same variables and facts in other words\n" +
        /* With bias 0 each command is its own value: A holds 1 2 | 3 4 | ... | 9 10, B one more
           command in front, 7 1 | 2 3 | ... | 8 9, and its 10 starts a sixth case that the end
           code (the fourth byte of B's second group) cuts short. */
        "cases       5\n"
        "values differ in 5 of 5 cases; stored bytecode-compressed\n"
        "  V0          5 cases, largest difference 6 in case 1\n"
        "  V1          5 cases, largest difference 1 in case 1\n"
        "variables   2 compared, 0 equal, 2 unequal\n"
        "case 1, V0: 1 / 7\n"
        "case 1, V1: 2 / 1\n"
        "case 2, V0: 3 / 2\n"
        "case 2, V1: 4 / 3\n"
        "case 3, V0: 5 / 4\n"
        "case 3, V1: 6 / 5\n"
        "case 4, V0: 7 / 6\n"
        "case 4, V1: 8 / 7\n"
        "case 5, V0: 9 / 8\n"
        "case 5, V1: 10 / 9\n"
        "damaged data in B, read up to case 5: the data end after 1 of the case's 2 units at offset " +
        Hex8(b.data_start + 8 + 3) + "\n";
    CliRun run = RunCli({"--compare", path_a, path_b});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, expected);
    /* --crlf gives the same lines with CR LF. */
    CliRun crlf = RunCli({"--crlf", "--compare", path_a, path_b});
    // The line ends are brought back to LF first, so the same expected text serves both runs.
    EXPECT_EQ(WithLf(crlf.out), expected);
    // One CR for each line of the expected text: the check above can't show this, as WithLf has
    // already changed the line ends.
    EXPECT_EQ(std::count(crlf.out.begin(), crlf.out.end(), '\r'), std::count(expected.begin(), expected.end(), '\n'));
}

TEST(CliCompare, AFileThatFailsGivesStatusTwoAndItsMessage)
{
    std::string good = WriteTempFile("compare-good.sav", BuildSav(Survey()));
    SavFixture wrong_magic = Survey();
    // Only the magic changes, so the file can be opened but is refused for its content, with ERROR
    // 4 instead of ERROR 1.
    wrong_magic.magic = "$FL1";
    std::string bad = WriteTempFile("compare-bad.sav", BuildSav(wrong_magic));
    std::string missing = testing::TempDir() + "compare-missing.sav";
    // Removes a file that an earlier run may have left; the result is ignored because there is
    // usually none.
    unlink(missing.c_str());
    // Both files are tried even when the first fails: "both fail" expects A's message and then
    // B's, each on its own line.
    struct Row {
        const char *name;
        std::string a, b, err;
    } rows[] = {
        {"second fails", good, bad, "ERROR 4  Seems not to be a SPSS file: " + bad + "\n"},
        {"first missing", missing, good, "ERROR 1  File open error: " + missing + ": no such file\n"},
        {"both fail", missing, bad,
         "ERROR 1  File open error: " + missing + ": no such file\nERROR 4  Seems not to be a SPSS file: " + bad +
             "\n"},
    };
    for (const Row &row : rows) {
        CliRun run = RunCli({"--compare", row.a, row.b});
        EXPECT_EQ(run.status, 2) << row.name;
        // A good file beside a bad one prints nothing: there is no half of a comparison on the
        // standard output.
        EXPECT_EQ(run.out, "") << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
    }
}

}  // namespace
