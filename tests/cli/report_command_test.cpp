// The default command: reports on standard output exactly as the window's pane
// receives them, failures on standard error, and the exit statuses.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "run_cli.h"
#include "sav_fixture.h"

namespace {

/* Three files that differ in every report line that depends on the file. */
std::vector<std::string> WriteThreeFiles(const std::string &stem)
{
    // The other two fixtures start as copies of this one, so a change here reaches them in
    // whatever they don't set themselves.
    SavFixture plain;
    plain.records = {SavVariableRecord(), SavVariableRecord()};
    plain.data = {1, 2, 3, 4, 5, 6, 7, 8, 252};

    SavFixture weighted = plain;
    weighted.product = "@(#) SPSS DATA FILE second writer";
    weighted.weight_index = 2;
    weighted.case_count = 17;
    weighted.compression = 0;
    // A string of 20 bytes takes three units of 8, which makes a case 24 bytes. The data below
    // must stay at 17 times that, or it would no longer agree with case_count.
    weighted.records = StringVariable(20);
    weighted.data = Bytes(17 * 24, 0x41);   /* 17 cases of three units */

    // Copied from plain and not from weighted, so it has two numeric variables and no weight. Its
    // last data byte, after the 252, is there to give a distance between the end of the data and
    // the end of the file.
    SavFixture labelled = plain;
    labelled.records[0].label_flag = 1;
    labelled.records[0].label = "a label of odd length";
    labelled.data = {9, 9, 252, 0};

    // The order is relied on: EveryLineOfAFixturesReport pairs its rows with these by index, and
    // other tests take the first as the plain file. The stem keeps the files of one test apart
    // from those of another.
    return {WriteTempFile(stem + "-plain.sav", BuildSav(plain)),
            WriteTempFile(stem + "-weighted.sav", BuildSav(weighted)),
            WriteTempFile(stem + "-labelled.sav", BuildSav(labelled))};
}

TEST(CliReport, SeveralFilesGiveTheCoresReportsConcatenatedInOrder)
{
    // The arguments are out of the order of writing and repeat one file, so a tool that sorted
    // them or dropped duplicates would be caught.
    std::vector<std::string> files = WriteThreeFiles("concatenated");
    /* Twice the first file too: the window would append its report twice. */
    std::vector<std::string> arguments = {files[1], files[0], files[2], files[1]};
    std::string expected;
    for (const std::string &file : arguments) {
        std::string report = CoresReport(file);
        // An empty report would add nothing to expected, and a tool that left the file out as well
        // would pass.
        ASSERT_FALSE(report.empty()) << file;
        expected += report;
    }
    /* With --crlf, the window's bytes; by default, the same text with Linux line ends. */
    const struct {
        const char *option;
        std::string out;
    } rows[] = {{"--crlf", expected}, {"--lf", WithLf(expected)}, {"", WithLf(expected)}};
    for (const auto &row : rows) {
        // An empty option isn't passed on, since "" would reach the tool as an argument of its
        // own.
        std::vector<std::string> run_arguments = arguments;
        if (row.option[0] != '\0')
            run_arguments.insert(run_arguments.begin(), row.option);
        CliRun run = RunCli(run_arguments);
        EXPECT_EQ(run.status, 0) << row.option;
        EXPECT_EQ(WithoutDataWarnings(run.err), "") << row.option;
        EXPECT_EQ(run.out, row.out) << row.option << " got:\n"
                                    << ShowLineEnds(run.out) << "expected:\n"
                                    << ShowLineEnds(row.out);
    }
}

/* zlib's CRC-32 of length bytes at offset. */
std::string ZlibCrc(const Bytes &bytes, size_t offset, size_t length)
{
    // crc32 called with Z_NULL returns the start value that zlib wants for a new sum. offset and
    // length must lie within bytes; the caller checks the file's size against its row first.
    return Hex8((uint32_t)crc32(crc32(0L, Z_NULL, 0), bytes.data() + offset, (uInt)length));
}

/* Every line of the report of the three files, against what their bytes are known to
   hold: the places of the regions worked out by hand from the fixture's layout (header
   176, variable records 32 and their labels, termination 8), the CRCs by zlib. */
TEST(CliReport, EveryLineOfAFixturesReport)
{
    struct Row {
        const char *name;
        const char *product;
        const char *cases;
        const char *variables;
        const char *case_size;
        const char *weight;
        const char *compression;
        size_t data_start, data_length, tail;
    };
    // Worked out, the data starts at 248, 280 and 276, and the files are 257, 688 and 280 bytes
    // long. For the last: 176 + 64 + 4 + 24 + 8 = 276, then 3 bytes of data and 1 after them. The
    // label's 21 bytes take 24 because they are filled up to a multiple of four.
    const Row rows[] = {
        /* two numeric records; 1 .. 8 and 252 as data */
        {"plain", "@(#) SPSS DATA FILE MORVANIK TEST FIXTURE", "no information", "2", "16",
         "data are unweighted", "data are compressed", 176 + 2 * 32 + 8, 9, 0},
        /* a 20-byte string: a record and two continuations; 17 cases of 24 uncompressed bytes */
        {"weighted", "@(#) SPSS DATA FILE second writer", "17", "1", "24", "index of weight variable  2",
         "data are uncompressed", 176 + 3 * 32 + 8, 17 * 24, 0},
        /* a label of 21 bytes: its length word and 24 bytes; 9, 9, 252 and a byte after */
        {"labelled", "@(#) SPSS DATA FILE MORVANIK TEST FIXTURE", "no information", "2", "16",
         "data are unweighted", "data are compressed", 176 + 2 * 32 + 4 + 24 + 8, 3, 1},
    };
    std::vector<std::string> files = WriteThreeFiles("every-line");
    for (size_t i = 0; i < files.size(); i++) {
        const Row &row = rows[i];
        FILE *file = fopen(files[i].c_str(), "rb");
        ASSERT_NE(file, nullptr) << row.name;
        // The buffer is made larger than the fixtures and then cut to what fread returned, so
        // bytes.size() is the file's size. A fixture of more than 64 KiB would be cut short here.
        Bytes bytes(64 * 1024);
        bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
        fclose(file);
        // Checks the hand-worked places before they are used: if the fixture's layout changes,
        // this fails plainly instead of through CRCs of the wrong regions.
        ASSERT_EQ(bytes.size(), row.data_start + row.data_length + row.tail) << row.name;
        std::string product = row.product;
        // The report shows the product at its full 60 characters, so the shorter text is filled up
        // with blanks.
        product.resize(60, ' ');
        // The dictionary runs from 176 to data_start, termination record included. The CRC of the
        // data stops before the tail, which appears only in the last line: for the labelled file,
        // 3 bytes are summed and the distance is 1.
        std::string expected = "\r\n" + files[i] + "\r\n\r\n" + product + "\r\n" +
            "creation date        18 Dec 26\r\n"
            "creation time        12:34:56\r\n"
            "number of cases      " + row.cases + "\r\n" +
            "number of variables  " + row.variables + "\r\n" +
            "case size            " + row.case_size + " bytes\r\n" +
            "file size            " + std::to_string(bytes.size()) + " bytes\r\n" +
            row.weight + "\r\n" + row.compression + "\r\n\r\n" +
            "CRC32 of header      " + ZlibCrc(bytes, 0, 176) + " (length: 176 bytes)\r\n" +
            "CRC32 of dictionary  " + ZlibCrc(bytes, 176, row.data_start - 176) + " (length: " +
            std::to_string(row.data_start - 176) + " bytes)\r\n" +
            "CRC32 of data        " + ZlibCrc(bytes, row.data_start, row.data_length) + " (length: " +
            std::to_string(row.data_length) + " bytes)\r\n\r\n" +
            "file offset of begin data        " + Hex8((uint32_t)row.data_start) + "\r\n" +
            "distance end data from end file  " + std::to_string(row.tail) + " bytes\r\n";
        /* The window's bytes: CR LF line ends. */
        CliRun run = RunCli({"--crlf", files[i]});
        EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
        EXPECT_EQ(run.out, expected) << row.name << "\ngot:\n" << ShowLineEnds(run.out) << "expected:\n"
                                     << ShowLineEnds(expected);
    }
}

/* Every line end is the one chosen: no lone CR or LF of the other kind anywhere. */
TEST(CliReport, EveryLineEndIsTheChosenOneAndTheReportNamesTheFullPath)
{
    std::string file = WriteThreeFiles("line-ends")[0];
    // Where both options are given, the later one wins, and without either the line end is LF.
    const struct {
        const char *option;
        const char *line_end;
    } rows[] = {{"--crlf", "\r\n"}, {"--lf", "\n"}, {"", "\n"}, {"--crlf --lf", "\n"}, {"--lf --crlf", "\r\n"}};
    for (const auto &row : rows) {
        std::vector<std::string> arguments;
        std::string options = row.option;
        // Splits the options at blanks: "--crlf --lf" gives the piece from 0 to 6 and then the one
        // from 7 to 11, and start = 12 ends the loop. An empty string gives no argument at all.
        for (size_t start = 0; start < options.size();) {
            size_t end = options.find(' ', start);
            if (end == std::string::npos)
                end = options.size();
            arguments.push_back(options.substr(start, end - start));
            start = end + 1;
        }
        arguments.push_back(file);
        CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << row.option << ": " << run.err;
        bool crlf = std::string(row.line_end) == "\r\n";
        for (size_t i = 0; i < run.out.size(); i++) {
            // An LF must follow a CR exactly when CR LF is chosen. Together with the test of CR
            // below, which wants an LF right after it, this rules out both a bare LF in one mode
            // and a stray CR in either.
            bool after_cr = i > 0 && run.out[i - 1] == '\r';
            if (run.out[i] == '\n') {
                EXPECT_EQ(after_cr, crlf) << row.option << ": line end at byte " << i;
            }
            if (run.out[i] == '\r') {
                EXPECT_TRUE(crlf && i + 1 < run.out.size() && run.out[i + 1] == '\n')
                    << row.option << ": CR at byte " << i;
            }
        }
        std::string end = row.line_end;
        // The report opens with an empty line, the path and another empty line, which makes three
        // line ends around the path.
        EXPECT_EQ(run.out.substr(0, end.size() + file.size() + 2 * end.size()), end + file + end + end) << row.option;
        EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end) << row.option;
    }
}

// One way for a file to fail. message is the start of the line only; the test adds the path and,
// for a missing file, the reason.
struct FailingFileRow {
    const char *name;
    Bytes bytes;          /* written as the file's content */
    bool missing;         /* no file at all */
    const char *message;
};

TEST(CliReport, AFailingFileGoesToStandardErrorAndTheToolGoesOnWithTheCoresReports)
{
    // Each fixture departs from a good one in a single respect that the tool should name: the
    // magic here, the termination record in the next.
    SavFixture wrong_magic;
    wrong_magic.magic = "$FL4";
    SavFixture unterminated;
    unterminated.terminated = false;
    unterminated.data = Bytes(16, 0);
    // 183 bytes are one fewer than a header of 176 and a termination record of 8 take together.
    const FailingFileRow rows[] = {
        {"missing", {}, true, "ERROR 1  File open error"},
        {"short", Bytes(183, 0), false, "ERROR 2  Not a SPSS file"},
        {"magic", BuildSav(wrong_magic), false, "ERROR 4  Seems not to be a SPSS file"},
        {"unterminated", BuildSav(unterminated), false,
         "ERROR 7  Corrupt file: dictionary termination record not found"},
    };
    std::vector<std::string> good = WriteThreeFiles("going-on");
    for (const FailingFileRow &row : rows) {
        // Put together by hand because a missing file has no WriteTempFile call to return its
        // path. It must match the place and name that WriteTempFile uses below, whose result isn't
        // kept.
        std::string bad = testing::TempDir() + "going-on-" + row.name + ".sav";
        // A file left by an earlier run would make the row fail. The result doesn't matter, as
        // there is usually nothing to remove.
        if (row.missing)
            unlink(bad.c_str());
        else
            WriteTempFile("going-on-" + std::string(row.name) + ".sav", row.bytes);
        // The bad file stands between two good ones, so the report of the last shows that the run
        // went on after the failure.
        CliRun run = RunCli({good[0], bad, good[2]});
        EXPECT_EQ(run.status, 1) << row.name;
        std::string why = row.missing ? ": no such file" : "";
        EXPECT_EQ(WithoutDataWarnings(run.err), std::string(row.message) + ": " + bad + why + "\n") << row.name;
        // The good reports follow each other directly, with no trace of the failed file between
        // them.
        EXPECT_EQ(run.out, WithLf(CoresReport(good[0]) + CoresReport(good[2]))) << row.name;
    }
}

TEST(CliReport, OnlyFailuresGiveStatusOneAndEveryMessage)
{
    // Two failures of different kinds in one run: the messages must come in the order of the
    // arguments, and the status is 1 however many files fail.
    std::string missing = testing::TempDir() + "only-failures-none.sav";
    unlink(missing.c_str());
    std::string short_file = WriteTempFile("only-failures-short.sav", Bytes(10, 0));
    CliRun run = RunCli({missing, short_file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ERROR 1  File open error: " + missing + ": no such file\nERROR 2  Not a SPSS file: " +
                           short_file + "\n");
}

/*
 * The window's path buffer holds 259 characters and its report 255 of the full path; the
 * tool takes any length and names the file in full, where the window's report would
 * have cut it short.
 */
TEST(CliReport, PathsLongerThanTheWindowsAreReportedInFull)
{
    std::string directory = MakeTempDirectory("long-paths");
    SavFixture fixture;
    Bytes bytes = BuildSav(fixture);
    std::string short_path = WriteTempFile("long-paths-body.sav", bytes);
    // The reference is taken through a short path, which the core reports whole; what follows the
    // path is the same for each copy of these bytes, so only the path line has to be built for
    // each length.
    std::string body = WithLf(CoresReport(short_path));
    body = body.substr(body.find("\n\n", 1) + 2);
    // The lengths lie on both sides of the two limits, 255 and 259, and then far beyond them.
    const size_t lengths[] = {255, 256, 259, 260, 400, 1000};
    for (size_t length : lengths) {
        /* Folders and a file name, each short enough for the file system. */
        std::string path = directory;
        // From a directory of 30 characters to a length of 255: 225 are left, so one folder is
        // added, giving 131. "/255/" brings it to 136, and 115 times f with ".sav" fills it up to
        // 255. No more than 200 characters are left after the loop, which keeps the file name
        // within the usual limit of 255.
        while (length - path.size() > 200) {
            path += "/" + std::string(100, 'd');
            // The result isn't looked at, because the lengths share these folders and a later one
            // finds them made. A real failure shows when fopen returns null.
            mkdir(path.c_str(), 0700);
        }
        path += "/" + std::to_string(length);
        mkdir(path.c_str(), 0700);
        path += "/";
        // The name takes up whatever is left, less the 4 characters of ".sav". The temporary
        // directory must be short enough to leave room for it even at 255.
        path += std::string(length - path.size() - 4, 'f') + ".sav";
        ASSERT_EQ(path.size(), length);
        FILE *file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        CliRun run = RunCli({path});
        EXPECT_EQ(run.status, 0) << length << " characters: " << run.err;
        EXPECT_EQ(run.out, "\n" + path + "\n\n" + body) << length << " characters";
        // Only the length 255 gets here. It is the longest path that the core reports whole, so up
        // to there tool and core must agree in full.
        if (length < 256) {
            EXPECT_EQ(run.out, WithLf(CoresReport(path))) << length << " characters: not the window's report";
        }
    }
}

// One command line and what it must give. The texts are fragments to be found in the output,
// except that "" demands an output that is wholly empty.
struct UsageRow {
    const char *name;
    std::vector<std::string> arguments;
    int status;
    const char *out_holds;   /* "" when standard output must be empty */
    const char *err_holds;   /* "" when standard error must be empty */
};

TEST(CliUsage, OptionsAndUsageErrors)
{
    // The rows that succeed demand an empty standard error, so this has to be a file that is
    // analysed without a warning.
    std::string file = WriteThreeFiles("usage")[0];
    /* Errors are sentences of the tool's own, and never the notation of an option parser. */
    const UsageRow rows[] = {
        {"no file", {}, 2, "", "morvanik-cli: no file given: name at least one FILE or FOLDER"},
        {"unknown option", {"--frobnicate", file}, 2, "", "morvanik-cli: there is no option --frobnicate."},
        {"unknown short option", {"-x", file}, 2, "", "morvanik-cli: there is no option -x."},
        {"unknown among switches", {"-rx", file}, 2, "", "there is no option -x."},
        {"json without file", {"--json"}, 2, "", "no file given"},
        {"compare with one file", {"--compare", file}, 2, "", "--compare needs two files or two folders, A and B."},
        {"compare with a third file", {"--compare", file, file, file}, 2, "",
         "--compare compares two files, A and B, and takes no further file"},
        {"compare of files and csv", {"--csv", "--compare", file, file}, 2, "",
         "-r and --csv go with --compare of two folders"},
        {"json and csv", {"--json", "--csv", file}, 2, "", "--json and --csv can't be used together"},
        {"switch with a value", {"--json=yes", file}, 2, "", "--json takes no value, but was given \"yes\"."},
        {"jobs missing", {file, "-j"}, 2, "", "-j must be followed by the number of files to analyse at once."},
        {"jobs zero", {"-j", "0", file}, 2, "", "-j needs a whole number from 1 to 1024, not \"0\"."},
        {"jobs not a number", {"--jobs=4x", file}, 2, "", "--jobs needs a whole number from 1 to 1024, not \"4x\"."},
        {"files-from missing", {"--files-from"}, 2, "", "--files-from must be followed by the name of a file"},
        {"jobs attached", {"-j3", file}, 0, "creation date", ""},
        {"jobs after equals", {"--jobs=2", "-rq", file}, 0, "creation date", ""},
        {"dash dash ends the options", {"--", file}, 0, "creation date", ""},
        {"help", {"--help"}, 0, "Usage: morvanik-cli", ""},
        {"short help", {"-h"}, 0, "Usage: morvanik-cli", ""},
        {"help wins over a usage error", {"--help", "--json", "--csv"}, 0, "Usage: morvanik-cli", ""},
        {"version", {"--version"}, 0, "morvanik-cli " MORVANIK_VERSION "\n", ""},
    };
    // Usage errors give status 2, apart from the 1 of files that fail, and write nothing to
    // standard output. The row with --help and two clashing options shows that help is settled
    // before the clash is.
    for (const UsageRow &row : rows) {
        CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.status, row.status) << row.name;
        // The empty text needs a branch of its own: find would find it in any output, and the
        // check would hold whatever was printed.
        if (row.out_holds[0] == '\0')
            EXPECT_EQ(run.out, "") << row.name;
        else
            EXPECT_NE(run.out.find(row.out_holds), std::string::npos) << row.name << ":\n" << run.out;
        if (row.err_holds[0] == '\0')
            EXPECT_EQ(run.err, "") << row.name;
        else
            EXPECT_NE(run.err.find(row.err_holds), std::string::npos) << row.name << ":\n" << run.err;
    }
}

/* The help is short: usage, one line per option, and where the rest is explained. */
TEST(CliUsage, HelpIsOneLinePerOptionAndNamesTheManualPage)
{
    CliRun run = RunCli({"--help"});
    ASSERT_EQ(run.status, 0);
    // The line end in front of most of these ties them to the start of a line, so that a mention
    // of an option inside another's help doesn't count.
    const char *needed[] = {"Usage: morvanik-cli [OPTION]... FILE|FOLDER...\n",
                            "       morvanik-cli --compare A B\n",
                            "\n  -j, --jobs N            analyse N files at once (default: one per core)\n",
                            "\n      --files-from FILE   the paths listed in FILE too",
                            "\n      --merge MANIFEST...  join the manifests of shards into one (with -o)\n",
                            "\n      --csv ", "\n      --json ", "\n      --version ", "\n      --crlf ",
                            "\n      --content ", "\n      --records FILE ", "\n      --manifest MANIFEST ",
                            "\n      --check MANIFEST ", "\nThe outputs, exit statuses and examples: see man morvanik-cli.\n"};
    for (const char *text : needed)
        EXPECT_NE(run.out.find(text), std::string::npos) << "help lacks \"" << text << "\"";
    EXPECT_EQ(run.out.find("Exit status: 0"), std::string::npos) << "the long explanations stay in the manual";
    size_t line_start = 0;
    // Goes from one line end to the next, with end as the place of the LF, so the length checked
    // below is without it.
    for (size_t end; (end = run.out.find('\n', line_start)) != std::string::npos; line_start = end + 1) {
        // An option's help starts in column 26: "  -j, --jobs N" is 14 characters and 12 blanks
        // follow. A longer line that opens with 26 blanks therefore has no option and continues
        // the one above.
        std::string line = run.out.substr(line_start, end - line_start);
        EXPECT_LE(line.size(), 79u) << "help line too wide: " << line;
        /* An option's help never runs on to a line of its own. */
        if (line.size() > 26 && line.compare(0, 26, std::string(26, ' ')) == 0)
            ADD_FAILURE() << "help line without its option: " << line;
    }
}

/* The path line of a single report: the text between the first line end and the next. */
std::string PathLine(const std::string &report)
{
    // The text returned here can't equal a path, so the comparison in the caller fails and shows
    // what was wrong.
    if (report.compare(0, 1, "\n") != 0)
        return "(no leading line end)";
    // For "\n/a\n\n" the next line end is at 3, which leaves 2 characters from 1 on: "/a".
    return report.substr(1, report.find("\n", 1) - 1);
}

// One way of writing a path. The root is known only when the test runs, so the table leaves it out
// and the loop puts it in front of directory and expected.
struct LexicalPathRow {
    const char *name;
    const char *directory;   /* under the root, where the tool runs */
    const char *argument;    /* "@" stands for the root */
    const char *expected;    /* under the root */
};

TEST(CliReport, FullPathIsLexicalAndKeepsLinks)
{
    std::string root = MakeTempDirectory("lexical");
    // With an empty root the paths below would start at the top of the file system.
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(mkdir((root + "/real").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/real/sub").c_str(), 0700), 0);
    // The target is relative to the root, where the link stands. It leads two levels down, so that
    // ".." after it means one folder to the system and another in the text of the path.
    ASSERT_EQ(symlink("real/sub", (root + "/link").c_str()), 0);
    Bytes bytes = BuildSav(SavFixture());
    const char *files[] = {"/real/f.sav", "/real/sub/g.sav"};
    for (const char *name : files) {
        FILE *file = fopen((root + name).c_str(), "wb");
        ASSERT_NE(file, (FILE *)NULL) << name;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    // For link/../f.sav the system goes to real/sub and up to real, and finds real/f.sav. Working
    // on the text alone, "link" and ".." cancel out and /f.sav is left, a path at which this test
    // makes no file; the row holds the tool to that rule.
    const LexicalPathRow rows[] = {
        {"relative", "", "real/f.sav", "/real/f.sav"},
        {"dot components", "", "./real/./f.sav", "/real/f.sav"},
        {"doubled separators", "", "real//sub///g.sav", "/real/sub/g.sav"},
        {"dot dot from a subdirectory", "/real/sub", "../f.sav", "/real/f.sav"},
        {"dot dot inside an absolute path", "", "@/real/sub/../f.sav", "/real/f.sav"},
        {"link kept", "", "link/g.sav", "/link/g.sav"},
        /* The file opened is real/f.sav, but ".." takes away the name "link" itself. */
        {"dot dot after a link", "", "link/../f.sav", "/f.sav"},
    };
    for (const LexicalPathRow &row : rows) {
        // "@" is replaced by the root, which gives an absolute path with its ".." still inside;
        // the other arguments go to the tool just as written.
        std::string argument = row.argument[0] == '@' ? root + (row.argument + 1) : row.argument;
        // The second argument is the folder the tool runs in, from which the relative paths are
        // taken: "../f.sav" in real/sub becomes real/f.sav.
        CliRun run = RunCli({argument}, root + row.directory);
        ASSERT_EQ(run.status, 0) << row.name << ": " << run.err;
        EXPECT_EQ(PathLine(run.out), root + row.expected) << row.name;
    }
}

}  // namespace
