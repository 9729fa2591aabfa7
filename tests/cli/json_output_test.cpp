// --json: one valid document, read back with the same library, every field checked.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "run_cli.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

using nlohmann::json;

/* Product text bytes: Latin-1 letters that aren't UTF-8, a real UTF-8 letter, a control
   byte and a quote, so that escaping of every kind is needed. */
const char kProductBytes[] = "@(#) \xE9t\xE9 caf\xC3\xA9 \xFF\x80 \"q\" \x01 end";
// The same text as UTF-8. A byte that isn't part of valid UTF-8 is read as Latin-1: E9 becomes C3
// A9, FF becomes C3 BF and 80 becomes C2 80. The C3 A9 of "caf\xC3\xA9" is valid already and stays
// as it is.
const char kProductText[] = "@(#) \xC3\xA9t\xC3\xA9 caf\xC3\xA9 \xC3\xBF\xC2\x80 \"q\" \x01 end";

// A string of 12 bytes takes two units of 8 and the number after it one more, so a case has three
// units but only two variables.
SavFixture EightBitFixture()
{
    SavFixture fixture;
    fixture.product = kProductBytes;
    // The literal is split because c is a hex digit: in one piece, \xE9c would be read as a single
    // escape.
    fixture.creation_date = "18 D\xE9" "c 26";
    fixture.creation_time = "12:34:56";
    fixture.weight_index = 3;
    fixture.case_count = 42;
    fixture.records = StringVariable(12);
    fixture.records.push_back(SavVariableRecord());
    // Bytecode commands: 1 to 5 each stand for one unit and 252 ends the data. Five units are one
    // whole case of three and two units of the next, hence "inside case 2". The two zeros only
    // fill up the group of eight.
    fixture.data = {1, 2, 3, 4, 5, 252, 0, 0};
    return fixture;
}

TEST(CliJson, EveryFieldOfAnAnalysisWithEightBitHeaderTexts)
{
    Bytes bytes = BuildSav(EightBitFixture());
    std::string path = WriteTempFile("json-eight-bit.sav", bytes);
    SavAnalysis expected;
    // The lengths and checksums expected below come from analysing the same bytes in this process,
    // so the test shows that the tool passes them on unchanged, not that they are right in
    // themselves.
    ASSERT_EQ(AnalyzeHeldBytes(bytes.data(), bytes.size(), &expected), SAV_OK);

    /* Its data hold one case of the 42 it says it holds: cut short, which fails it. */
    CliRun run = RunCli({"--json", path});
    ASSERT_EQ(run.status, 1) << run.err;
    const char kMissing[] = "the data end inside case 2 of the 42 the file says it holds";
    EXPECT_EQ(run.err, "warning: " + path + ": cut short: " + kMissing + "\n");
    for (size_t i = 0; i < run.out.size(); i++)
        ASSERT_LT((unsigned char)run.out[i], 0x80) << "byte " << i << " of the output isn't ASCII";
    json document = json::parse(run.out);   /* throws, and so fails, on invalid JSON */

    EXPECT_EQ(document["program"], "morvanik-cli");
    EXPECT_EQ(document["version"], MORVANIK_VERSION);
    // The document's result is the exit status, 1 for the missing data, while the file's own
    // result below is 0 because its analysis succeeded.
    EXPECT_EQ(document["result"], 1);
    ASSERT_EQ(document["files"].size(), 1u);
    const json &file = document["files"][0];
    EXPECT_EQ(file["argument"], path);
    EXPECT_EQ(file["path"], path);
    EXPECT_EQ(file["result"], 0);
    EXPECT_EQ(file["message"], "");
    EXPECT_EQ(file["file_size"], bytes.size());

    /* The fixture pads the product with blanks to 60 bytes; the blanks stay. */
    std::string product_bytes = std::string(kProductBytes) + std::string(60 - (sizeof kProductBytes - 1), ' ');
    // The padding is counted from kProductBytes here too: the field is 60 bytes in the file, and
    // the UTF-8 text is longer than the bytes it stands for.
    std::string product_text = std::string(kProductText) + std::string(60 - (sizeof kProductBytes - 1), ' ');
    const json &header = file["header"];
    EXPECT_EQ(header["product_name"], product_text);
    EXPECT_EQ(header["product_name_hex"], PlainHex(product_bytes));
    EXPECT_EQ(header["case_units"], 3);
    EXPECT_EQ(header["compression"], 1);
    EXPECT_EQ(header["compression_name"], "bytecode");
    EXPECT_EQ(header["weight_index"], 3);
    EXPECT_EQ(header["case_count"], 42);
    EXPECT_EQ(header["creation_date"], "18 D\xC3\xA9" "c 26");
    EXPECT_EQ(header["creation_date_hex"], "31382044E963203236");
    EXPECT_EQ(header["creation_time"], "12:34:56");
    // The header texts have their hex beside them even when they are plain ASCII, unlike the
    // paths.
    EXPECT_EQ(header["creation_time_hex"], "31323A33343A3536");
    // The number of members is checked so that a field added to the header fails here until it
    // gets a check of its own.
    EXPECT_EQ(header.size(), 11u) << header.dump();

    EXPECT_EQ(file["dictionary_length"], expected.dictionary_length);
    // The header takes 176 bytes and the dictionary follows it directly.
    EXPECT_EQ(file["data_start"], 176 + expected.dictionary_length);
    // The data count up to and including the 252, six bytes; the two fill bytes after it are the
    // tail distance.
    EXPECT_EQ(file["data_length"], 6u);
    EXPECT_EQ(file["tail_distance"], 2);
    EXPECT_EQ(file["crc_header"], expected.crc_header);
    EXPECT_EQ(file["crc_header_hex"], Hex8(expected.crc_header));
    EXPECT_EQ(file["crc_dictionary"], expected.crc_dictionary);
    EXPECT_EQ(file["crc_dictionary_hex"], Hex8(expected.crc_dictionary));
    EXPECT_EQ(file["crc_data"], expected.crc_data);
    EXPECT_EQ(file["crc_data_hex"], Hex8(expected.crc_data));
    EXPECT_EQ(file["variable_count"], 2);
    EXPECT_EQ(file["cut_short"], true);
    EXPECT_EQ(file["data_warning"], kMissing);
    /* The fingerprints of the definitions and the values come last; their own suites
       check them. */
    EXPECT_EQ(file["dictionary"]["checksum"], "CRC-32") << file.dump();
    EXPECT_EQ(file["values"]["checksum"], "CRC-32") << file.dump();
    // Neither argument_hex nor path_hex is among the 21, since the path is valid UTF-8.
    EXPECT_EQ(file.size(), 21u) << file.dump();
}

TEST(CliJson, OneObjectPerFileInOrderWithFailuresAmongThem)
{
    SavFixture plain;
    plain.compression = 0;
    // 0xFC is 252, which would end bytecode data at once. Uncompressed data have no commands, so
    // all 24 bytes count and no tail is left.
    plain.data = Bytes(24, 0xFC);
    std::string good = WriteTempFile("json-order-good.sav", BuildSav(plain));
    std::string short_file = WriteTempFile("json-order-short.sav", Bytes(100, 0));
    std::string missing = testing::TempDir() + "json-order-missing.sav";
    // A file left under this name would turn the expected open error into something else.
    unlink(missing.c_str());

    CliRun run = RunCli({"--json", good, short_file, missing, good});
    EXPECT_EQ(run.status, 1);
    // Standard error names the file and adds the reason, "no such file"; the message in the JSON
    // has neither, as the argument stands beside it.
    EXPECT_EQ(run.err,
              "ERROR 2  Not a SPSS file: " + short_file + "\nERROR 1  File open error: " + missing + ": no such file\n");
    json document = json::parse(run.out);
    const json &files = document["files"];
    ASSERT_EQ(files.size(), 4u);
    struct Row {
        std::string argument;
        int result;
        const char *message;
    } rows[] = {
        {good, 0, ""},
        {short_file, 2, "ERROR 2  Not a SPSS file"},
        {missing, 1, "ERROR 1  File open error"},
        {good, 0, ""},
    };
    for (size_t i = 0; i < files.size(); i++) {
        EXPECT_EQ(files[i]["argument"], rows[i].argument) << "object " << i;
        EXPECT_EQ(files[i]["result"], rows[i].result) << "object " << i;
        EXPECT_EQ(files[i]["message"], rows[i].message) << "object " << i;
        /* A failed analysis has no figures worth giving. */
        EXPECT_EQ(files[i].contains("crc_data"), rows[i].result == 0) << "object " << i;
    }
    EXPECT_EQ(files[0]["header"]["compression"], 0);
    EXPECT_EQ(files[0]["data_length"], 24u);
    EXPECT_EQ(files[0]["tail_distance"], 0);
    // The same file given first and last must yield equal objects, so nothing in an object may
    // depend on its place or on the failures before it.
    EXPECT_EQ(files[0], files[3]);
}

TEST(CliJson, CompressionIsNamedBesideItsCode)
{
    // A code without a known name is no failure: 3 and -1 are given as they stand, named
    // "unknown", and the run still ends with 0.
    const struct {
        int32_t code;
        const char *name;
    } rows[] = {{0, "none"}, {1, "bytecode"}, {2, "zlib"}, {3, "unknown"}, {-1, "unknown"}};
    for (const auto &row : rows) {
        SavFixture fixture;
        fixture.compression = row.code;
        std::string path = WriteTempFile("json-compression-" + std::to_string(row.code) + ".sav", BuildSav(fixture));
        CliRun run = RunCli({"--json", path});
        ASSERT_EQ(run.status, 0) << row.code << ": " << run.err;
        json document = json::parse(run.out);
        const json &header = document["files"][0]["header"];
        EXPECT_EQ(header["compression"], row.code);
        EXPECT_EQ(header["compression_name"], row.name) << "code " << row.code;
    }
}

/* A name that isn't UTF-8 (Linux allows any bytes) is readable text and, beside it, its
   exact bytes; a UTF-8 name needs no hex. */
TEST(CliJson, PathIsTheFullFormAndArgumentAsGiven)
{
    std::string directory = MakeTempDirectory("json-path");
    ASSERT_FALSE(directory.empty());
    Bytes bytes = BuildSav(SavFixture());
    // The second name has UTF-8 letters of two, three and four bytes and needs no hex. The third
    // has the single byte E9, which isn't valid UTF-8, so its text is read as Latin-1 and the hex
    // members appear.
    const struct {
        std::string name;
        std::string text;   /* of the name, as the JSON reads */
        bool hex;
    } rows[] = {
        {"x.sav", "x.sav", false},
        {"\xCE\xB1\xE4\xB8\xAD\xF0\x9F\x98\x80.sav", "\xCE\xB1\xE4\xB8\xAD\xF0\x9F\x98\x80.sav", false},
        {"\xE9t\xE9.sav", "\xC3\xA9t\xC3\xA9.sav", true},
    };
    for (const auto &row : rows) {
        WriteFileAt(directory + "/" + row.name, bytes);
        // Run inside the folder with "./" before the name, so the two members must differ:
        // argument keeps the "./", path has the folder in its place.
        CliRun run = RunCli({"--json", "./" + row.name}, directory);
        ASSERT_EQ(run.status, 0) << run.err;
        json document = json::parse(run.out);
        const json &object = document["files"][0];
        EXPECT_EQ(object["argument"], "./" + row.text) << HexBytes(row.name);
        EXPECT_EQ(object["path"], directory + "/" + row.text) << HexBytes(row.name);
        EXPECT_EQ(object.contains("argument_hex"), row.hex) << HexBytes(row.name);
        EXPECT_EQ(object.contains("path_hex"), row.hex) << HexBytes(row.name);
        if (row.hex) {
            EXPECT_EQ(object["argument_hex"], PlainHex("./" + row.name));
            // The hex covers the whole path, folder included, so the exact name can be recovered
            // from it alone.
            EXPECT_EQ(object["path_hex"], PlainHex(directory + "/" + row.name));
        }
    }
}

}  // namespace
