// The manifest reader on damaged and hostile manifests, the path rules, and a manifest
// read back as it was written.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "manifest/entry.h"
#include "manifest/relative_paths.h"
#include "manifest/parse_rows.h"
#include "sav_fixture.h"

namespace {

// The 24 columns in the order that Row fills them. The reader compares each row's cell count with
// this first row's, so a column added here needs a cell in Row, too.
const char kHeader[] =
    "manifest_version,path,path_hex,result,message,file_size,crc_header,crc_header_undated,crc_dictionary,"
    "crc_data,dictionary_length,data_start,data_length,tail_distance,variable_count,case_units,case_count,"
    "compression,weight_index,product_name,creation_date,creation_time,dictionary_fingerprint,values_fingerprint\r\n";

/* A row of the manifest above for path, its other cells fixed. */
std::string Row(const std::string &path_cell)
{
    // With the path a.sav the cells stand at offsets that the hostile rows rely on: the comma
    // after the path at 7, the result at 9, file_size at 12 to 15, crc_header at 17 to 24.
    // Changing the fixed cells before them moves them.
    return "1," + path_cell + ",,0,,1036,B373B4D6,86C24D72,895643C2,145304E6,684,860,176,0,5,7,5,1,7,p,d,t,,\r\n";
}

// Reads text through a stream over memory, as ReadManifest takes a FILE. The stream reads from
// copy itself, which therefore has to live until fclose.
bool Read(const std::string &text, std::vector<ManifestEntry> *entries, ManifestProblem *problem)
{
    // One byte of room gives an empty text an address to pass; the length passed is still
    // text.size(), so that byte is never part of the manifest.
    std::string copy = text.empty() ? std::string(1, '\0') : text;
    FILE *in = fmemopen(&copy[0], text.size(), "rb");
    if (in == NULL) {
        /* glibc refuses a stream over no bytes: an empty file reads as one. */
        in = tmpfile();
    }
    bool read = ReadManifest(in, entries, problem);
    fclose(in);
    return read;
}

// A manifest to be refused, with the line its problem is reported on, counted from 1 for the
// header row.
struct HostileRow {
    const char *name;
    std::string text;
    long line;
    const char *reason;   /* a part of the reason given */
};

TEST(ManifestReader, RefusesDamagedAndHostileManifestsWithTheLine)
{
    const std::string header = kHeader;
    // Its tail is put behind damaged heads: substr(1) drops the version, substr(7) the path as
    // well, and substr(10) everything through the result.
    const std::string good = Row("a.sav");
    const HostileRow rows[] = {
        {"empty file", "", 1, "empty"},
        {"not a manifest", "name,size\r\nx,1\r\n", 1, "not a MORVANIK manifest: its first line is not the header row"},
        {"a .sav given for one", "$FL2@(#) SPSS \"DATA\" FILE\r\n", 1, "not a MORVANIK manifest"},
        {"column named twice", header.substr(0, header.size() - 2) + ",path\r\n" + good, 1, "named twice"},
        {"quote not closed", header + good + "1,\"b.sav,,0\r\n", 3, "not closed"},
        {"quote inside a bare cell", header + "1,b\"c.sav" + good.substr(7), 2, "quote inside"},
        {"text after a closing quote", header + "1,\"b.sav\"x,,0\r\n", 2, "after a closing quote"},
        {"lone carriage return", header + "1,b.sav\r,\r\n", 2, "carriage return"},
        {"too few cells", header + good + "1,b.sav,,0\r\n", 3, "4 cells where the first row has 24"},
        {"newer version", header + "3" + good.substr(1), 2, "manifest version 3 is newer"},
        {"no version", header + "x" + good.substr(1), 2, "manifest_version holds no version"},
        {"result out of range", header + "1,a.sav,,9" + good.substr(10), 2, "no result code"},
        {"crc not hexadecimal", header + Row("a.sav").replace(17, 8, "B373B4DG"), 2, "crc_header holds no 8"},
        {"size past 32 bits", header + Row("a.sav").replace(12, 4, "4294967296"), 2, "file_size holds no number"},
        {"path going up", header + good + Row("x/../../etc/passwd"), 3, "goes up with .."},
        {"path only ..", header + Row(".."), 2, "goes up with .."},
        {"absolute path", header + Row("/etc/passwd"), 2, "absolute"},
        {"drive", header + Row("C:/Windows/x.sav"), 2, "drive"},
        {"drive-relative", header + Row("c:x.sav"), 2, "drive"},
        {"backslash", header + Row("a\\..\\..\\x.sav"), 2, "backslash"},
        {"empty folder name", header + Row("a//x.sav"), 2, "empty folder name"},
        {"trailing slash", header + Row("a/"), 2, "empty folder name"},
        {"dot folder", header + Row("./x.sav"), 2, "folder named ."},
        {"empty path", header + Row(""), 2, "path is empty"},
        {"zero byte in the path", header + Row(std::string("a\0.sav", 6)), 2, "zero byte"},
        {"path in hex going up", header + "1,a.sav,2E2E2F782E736176" + good.substr(8), 2, "goes up with .."},
        {"odd hex", header + "1,a.sav,2E2" + good.substr(8), 2, "path_hex holds no hexadecimal"},
        {"listed twice", header + good + Row("b.sav") + good, 4, "listed already, on line 2"},
        {"enormous line", header + good + Row(std::string(MANIFEST_RECORD_LIMIT, 'x')), 3, "longer than 262144"},
        {"enormous quoted cell over lines", header + "1,\"" + std::string(MANIFEST_RECORD_LIMIT, '\n'), 2,
         "longer than 262144"},
        {"quoted line ends count", header + Row("\"a\nb\n\"") + "1,c.sav,,x\r\n", 5, "cells where"},
    };
    for (const HostileRow &row : rows) {
        std::vector<ManifestEntry> entries;
        ManifestProblem problem = {0, ""};
        EXPECT_FALSE(Read(row.text, &entries, &problem)) << row.name;
        EXPECT_EQ(problem.line, row.line) << row.name << ": " << problem.reason;
        EXPECT_NE(problem.reason.find(row.reason), std::string::npos)
            << row.name << ": \"" << problem.reason << "\", expected \"" << row.reason << "\"";
    }
}

/* Tolerances a manifest edited by hand or by a spreadsheet may need. */
TEST(ManifestReader, TakesWhatEditorsDo)
{
    // Columns may be missing: the first text names 10 of the 24, and its last row has no line end.
    // The 3 taken from sizeof kHeader are the closing zero byte and the CR LF, so that one more
    // column fits on the header's line.
    struct Row_ {
        const char *name;
        std::string text;
        size_t count;
    } rows[] = {
        {"LF line ends", "manifest_version,path,result,file_size,crc_header,crc_header_undated,crc_dictionary,"
                         "crc_data,dictionary_length,data_length\n1,a.sav,0,1,00000000,00000000,00000000,"
                         "00000000,1,1\n1,b.sav,0,1,00000000,00000000,00000000,00000000,1,1",
         2},
        {"byte-order mark, blank lines and an unknown column",
         "\xEF\xBB\xBF" + std::string(kHeader).substr(0, sizeof kHeader - 3) + ",note\r\n\r\n" +
             Row("a.sav").substr(0, Row("a.sav").size() - 2) + ",hello\r\n\r\n",
         1},
        {"a file that failed, with its numbers empty", std::string(kHeader) +
                                                       "1,a.sav,,4,ERROR 4  Seems not to be a SPSS file,,,,,,,,,,,,,,,,,,,\r\n",
         1},
    };
    for (const Row_ &row : rows) {
        std::vector<ManifestEntry> entries;
        ManifestProblem problem = {0, ""};
        EXPECT_TRUE(Read(row.text, &entries, &problem)) << row.name << ": line " << problem.line << ": "
                                                        << problem.reason;
        // Blank lines give no entry: the second text has one before its row and one after it, and
        // counts 1.
        EXPECT_EQ(entries.size(), row.count) << row.name;
    }
}

// seed makes the numbers differ between entries, so that mixed-up rows show. Some values need all
// 32 bits, such as crc_dictionary, 0xFFFFFFFE for seed 1, and case_count has to come back
// negative.
ManifestEntry SampleEntry(const std::string &path, uint32_t seed)
{
    ManifestEntry entry;
    entry.path = path;
    entry.file_size = 1000 + seed;
    entry.crc_header = 0xDEADBEEF ^ seed;
    entry.crc_header_undated = 0x01234567 + seed;
    entry.crc_dictionary = 0xFFFFFFFF - seed;
    entry.crc_data = 0x80000000 | seed;
    entry.dictionary_length = 684;
    entry.data_start = 860;
    entry.data_length = 176 + seed;
    entry.variable_count = 5;
    entry.case_count = -1;
    entry.product_name = "=HYPERLINK(\"http://x\")";
    entry.values_fingerprint = "crc32:0BADF00D";
    return entry;
}

/* Every cell a spreadsheet or a CSV reader could get wrong, written and read back. */
TEST(ManifestReader, ReadsBackWhatWasWritten)
{
    // Separators, quotes, line ends, characters that begin a formula, bytes that aren't UTF-8, and
    // characters of two to four bytes. The apostrophe that begins a name has to survive, although
    // the reader takes off the one the writer puts before -minus.sav.
    std::vector<ManifestEntry> written = {
        SampleEntry("plain.sav", 1),
        SampleEntry("with, comma and \"quotes\".sav", 2),
        SampleEntry("line\r\nend/and\nmore.sav", 3),
        SampleEntry("-minus.sav", 4),
        SampleEntry("=sum(1).sav", 5),
        SampleEntry("'apostrophe.sav", 6),
        SampleEntry("@at/+plus.sav", 7),
        SampleEntry("latin1-\xE9t\xE9.sav", 8),
        SampleEntry("\xCE\xB5\xCE\xBB/\xE4\xB8\xAD/\xF0\x9F\x98\x80.sav", 9),
    };
    written[3].result = SAV_ERROR_MAGIC;
    written[3].message = SavResultMessage(SAV_ERROR_MAGIC);
    std::string text = ManifestHeaderRow();
    for (const ManifestEntry &entry : written)
        text += ManifestRow(entry);
    std::vector<ManifestEntry> read;
    ManifestProblem problem = {0, ""};
    ASSERT_TRUE(Read(text, &read, &problem)) << problem.line << ": " << problem.reason;
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); i++) {
        const ManifestEntry &a = written[i], &b = read[i];
        EXPECT_EQ(b.path, a.path) << i << ": " << HexBytes(b.path) << " vs " << HexBytes(a.path);
        EXPECT_EQ(b.result, a.result) << a.path;
        EXPECT_EQ(b.message, a.message) << a.path;
        EXPECT_EQ(b.product_name, a.product_name) << a.path;
        EXPECT_EQ(b.values_fingerprint, a.values_fingerprint) << a.path;
        // For a failed file, here entry 3, only the texts and the result have to come back, not
        // the numbers.
        if (a.result != SAV_OK)
            continue;
        EXPECT_EQ(b.crc_header, a.crc_header) << a.path << ": " << Hex(b.crc_header);
        EXPECT_EQ(b.crc_header_undated, a.crc_header_undated) << a.path << ": " << Hex(b.crc_header_undated);
        EXPECT_EQ(b.crc_dictionary, a.crc_dictionary) << a.path << ": " << Hex(b.crc_dictionary);
        EXPECT_EQ(b.crc_data, a.crc_data) << a.path << ": " << Hex(b.crc_data);
        EXPECT_EQ(b.data_length, a.data_length) << a.path;
        EXPECT_EQ(b.case_count, a.case_count) << a.path;
    }
    /* Cells that would be formulas reach the spreadsheet as text. */
    EXPECT_EQ(text.find(",=HYPERLINK"), std::string::npos);
    EXPECT_EQ(text.find(",-minus"), std::string::npos);
    EXPECT_NE(text.find(",'-minus"), std::string::npos);
}

/* A manifest cut short anywhere is read whole, or refused with a line inside it. */
TEST(ManifestReader, ManifestCutAtEveryLength)
{
    std::string text = ManifestHeaderRow() + ManifestRow(SampleEntry("a/\"quoted\",name.sav", 1)) +
                       ManifestRow(SampleEntry("b.sav", 2));
    // Runs from the empty text to the whole one. A cut right after a row leaves a shorter but
    // sound manifest, so a read that succeeds is no failure here.
    for (size_t length = 0; length <= text.size(); length++) {
        std::vector<ManifestEntry> entries;
        ManifestProblem problem = {0, ""};
        if (!Read(text.substr(0, length), &entries, &problem)) {
            EXPECT_GE(problem.line, 1) << "cut at " << length;
            EXPECT_LE(problem.line, 3) << "cut at " << length;
            EXPECT_FALSE(problem.reason.empty()) << "cut at " << length;
        }
    }
}

struct RelativeRow {
    const char *name;
    const char *full;
    const char *folder;
    const char *relative;   /* NULL: refused */
};

/* A manifest of many rows, row i naming "f<i>.sav" on line i + 2, with changes. */
std::string ManyRows(size_t count, void (*change)(std::vector<std::string> *rows))
{
    std::vector<std::string> rows;
    // Counting from 100000 keeps the names at one length, which makes each unchanged row 92 bytes
    // long.
    for (size_t i = 0; i < count; i++)
        rows.push_back(Row("f" + std::to_string(100000 + i) + ".sav"));
    // Changes are made before the rows are joined, so they can pick rows by number. Row i stays on
    // line i + 2 only while no row before it holds a quoted line end.
    change(&rows);
    std::string text = kHeader;
    for (const std::string &row : rows)
        text += row;
    return text;
}

// At 92 bytes a row about 552,000 bytes, enough for a quoted cell left open to outgrow the limit
// of 262144 bytes.
const size_t kManyRows = 6000;

void AsWritten(std::vector<std::string> *) {}
void LastRowBroken(std::vector<std::string> *rows) { rows->back() = "1,x.sav,,0\r\n"; }
void RepeatedFarApart(std::vector<std::string> *rows)
{
    (*rows)[5000] = (*rows)[10];
    (*rows)[5500] = "1,x.sav,,0\r\n";
}
/* A quoted line end at the end of every row, and in some of the paths, so that parts
   can't be cut at just any line end. */
void QuotedLineEnds(std::vector<std::string> *rows)
{
    for (size_t i = 0; i < rows->size(); i++) {
        std::string &row = (*rows)[i];
        // Rows 1, 8, 15 and so on. The last row, 5999, is 7 times 857 and so keeps the name that
        // the test looks for at the end.
        if (i % 7 == 1)
            row = Row("\"line\nend " + std::to_string(i) + "\"");
        // Goes in before the CR LF, which fills the empty last cell, values_fingerprint.
        row.insert(row.size() - 2, "\"note\non two lines\"");
    }
}
/* A stray quote early: a quoted cell then runs on over thousands of rows, and the rows
   after it no longer read as the writer meant them. */
void StrayQuoteEarly(std::vector<std::string> *rows)
{
    (*rows)[3] = "1,\"a.sav" + (*rows)[3].substr(7);
    (*rows)[4000] = Row("\"y.sav");
}

/* The rows of a large manifest read in parts on threads of their own: the same entries,
   or the same first problem, as read in one. */
TEST(ManifestReader, ReadInPartsGivesWhatOnePartGives)
{
    const struct {
        const char *name;
        void (*change)(std::vector<std::string> *rows);
        long line;             /* of the problem; 0: read */
        const char *reason;
    } rows[] = {
        {"as written", AsWritten, 0, ""},
        {"the last row broken", LastRowBroken, 6001, "4 cells where the first row has 24"},
        {"a path repeated far off, a broken row after it", RepeatedFarApart, 5002, "listed already, on line 12"},
        {"quoted line ends", QuotedLineEnds, 0, ""},
        {"a stray quote early", StrayQuoteEarly, 5, "longer than 262144"},
    };
    for (const auto &row : rows) {
        std::string text = ManyRows(kManyRows, row.change);
        for (size_t parts : {1, 4, 8}) {
            std::vector<ManifestEntry> entries;
            ManifestProblem problem = {0, ""};
            bool read = ReadManifestInParts(text.data(), text.size(), parts, true, &entries, &problem);
            EXPECT_EQ(read, row.line == 0) << row.name << ", " << parts << " parts: " << problem.reason;
            if (!read) {
                EXPECT_EQ(problem.line, row.line) << row.name << ", " << parts << " parts: " << problem.reason;
                EXPECT_NE(problem.reason.find(row.reason), std::string::npos)
                    << row.name << ", " << parts << " parts: " << problem.reason;
                continue;
            }
            ASSERT_EQ(entries.size(), kManyRows) << row.name << ", " << parts << " parts";
            long line = 2;
            for (const ManifestEntry &entry : entries) {
                EXPECT_EQ(entry.line, line) << row.name << ", " << parts << " parts: " << entry.path;
                line += 1 + (long)std::count(entry.path.begin(), entry.path.end(), '\n') +
                        (long)std::count(entry.values_fingerprint.begin(), entry.values_fingerprint.end(), '\n');
            }
            EXPECT_EQ(entries.back().path, "f105999.sav") << row.name << ", " << parts << " parts";
        }
    }
}

/* A manifest from a pipe, whose size no seek tells: read whole however far its room
   has to grow (past the size that large pages are asked for at), each part's entries
   with the paths of their files in the folder. */
TEST(ManifestReader, ReadsAPipeWholeWithTheFilesPaths)
{
    const size_t kRows = 30000;   /* about 3 MB */
    std::string text = ManyRows(kRows, AsWritten);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Has to run beside the read: a pipe holds far less than 3 MB by default, so writing
    // everything first would block with nobody reading.
    std::thread writer([&text, &ends]() {
        for (size_t done = 0; done < text.size();) {
            // write may take fewer bytes than asked for, so the loop goes on from what has been
            // written.
            ssize_t wrote = write(ends[1], text.data() + done, text.size() - done);
            if (wrote <= 0)
                break;
            done += (size_t)wrote;
        }
        // The reader meets the end of the file only once the write end is closed.
        close(ends[1]);
    });
    FILE *in = fdopen(ends[0], "rb");
    ASSERT_NE(in, nullptr);
    ManifestParts parts;
    ManifestProblem problem = {0, ""};
    bool read = ReadManifest(in, std::string("/archive/"), &parts, &problem);
    fclose(in);
    // The thread uses text and ends by reference, so it has to finish before either goes out of
    // scope.
    writer.join();
    ASSERT_TRUE(read) << problem.line << ": " << problem.reason;
    size_t i = 0;
    // i runs on from part to part, so the names match only if the parts come in the order of the
    // rows. files[k] belongs to entries[k].
    for (const ManifestPartRead &part : parts) {
        ASSERT_EQ(part.files.size(), part.entries.size());
        for (size_t k = 0; k < part.entries.size(); k++, i++) {
            const std::string name = "f" + std::to_string(100000 + i) + ".sav";
            ASSERT_EQ(part.entries[k].path, name) << "row " << i;
            ASSERT_EQ(part.files[k], "/archive/" + name) << "row " << i;
        }
    }
    EXPECT_EQ(i, kRows);
}

// The slash that ends the folder keeps /a/bc/x.sav out of /a/b/. A backslash is refused although
// Linux allows it in a name, as the reader would refuse that path in a manifest.
TEST(ManifestPath, FilesRelativeToTheManifestsFolder)
{
    const RelativeRow rows[] = {
        {"in the folder", "/a/b/x.sav", "/a/b/", "x.sav"},
        {"below it", "/a/b/c/d/x.sav", "/a/b/", "c/d/x.sav"},
        {"above it", "/a/x.sav", "/a/b/", NULL},
        {"a sibling whose name begins with the folder's", "/a/bc/x.sav", "/a/b/", NULL},
        {"the root", "/x.sav", "/", "x.sav"},
        {"elsewhere", "/c/x.sav", "/a/b/", NULL},
        {"a backslash in a Linux name", "/a/b/x\\y.sav", "/a/b/", NULL},
    };
    for (const RelativeRow &row : rows) {
        std::string relative;
        // NULL means that relative was filled; a refusal returns its reason as text.
        const char *problem = RelativeManifestPath(row.full, row.folder, &relative);
        if (row.relative == NULL) {
            EXPECT_NE(problem, nullptr) << row.name << ": " << relative;
        } else {
            EXPECT_EQ(problem, nullptr) << row.name << ": " << problem;
            EXPECT_EQ(relative, row.relative) << row.name;
        }
    }
    // FolderOf keeps the closing slash, the form in which PathInFolder and RelativeManifestPath
    // are given their folder here.
    EXPECT_EQ(FolderOf("/a/b/m.csv"), "/a/b/");
    EXPECT_EQ(PathInFolder("/a/b/", "c/x.sav"), "/a/b/c/x.sav");
}

}  // namespace
