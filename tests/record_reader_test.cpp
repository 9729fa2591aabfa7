// The record reader over dictionaries built byte by byte: where each record lies, the
// variables it yields, why a walk stops, and every length of a file cut short.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "big_endian_fixture.h"
#include "dictionary/entry_table.h"
#include "dictionary/record_reader.h"
#include "dictionary/slot_recipe.h"
#include "dictionary/walk_state.h"
#include "dictionary/text_encoding.h"
#include "sav_fixture.h"

namespace {

/* A record as the builder placed it, for the walk to find again. */
struct Placed {
    int32_t type;
    int32_t subtype;
    size_t offset;
    size_t length;
};

/* The 8-byte values of a variable record: doubles for a number's, texts for a string's. */
Bytes MissingBytes(const std::vector<double> &numbers, const std::vector<std::string> &texts)
{
    // Numbers go first and texts after them, though the callers here give one kind at a time. A
    // text shorter than 8 bytes is padded with spaces and a longer one is cut, so each value takes
    // exactly 8 bytes and the count in the record's code agrees with the bytes that follow.
    Bytes bytes;
    for (double number : numbers) {
        unsigned char raw[8];
        memcpy(raw, &number, sizeof raw);
        bytes.insert(bytes.end(), raw, raw + sizeof raw);
    }
    for (const std::string &text : texts)
        for (size_t i = 0; i < 8; i++)
            bytes.push_back(i < text.size() ? (unsigned char)text[i] : ' ');
    return bytes;
}

/* Appends dictionary records after the 176-byte header of a fixture, noting where each goes. */
struct DictionaryBuilder {
    // These are the records alone, without the header. File() hands them to the fixture, which
    // puts the header before them and the termination record and data after.
    Bytes bytes;
    std::vector<Placed> placed;

    // Offsets count from the start of the file, not of these bytes, so that they compare directly
    // with what the reader reports. The first record therefore lies at 176, and a header of
    // another length would shift every expected offset.
    size_t Offset() const { return 176 + bytes.size(); }

    // Exactly size bytes are written: short text is padded with spaces and long text is cut
    // without notice. Callers that store a length beside the text must pass a size that holds all
    // of it.
    void Text(const std::string &text, size_t size)
    {
        for (size_t i = 0; i < size; i++)
            bytes.push_back(i < text.size() ? (unsigned char)text[i] : ' ');
    }

    void Double(double value)
    {
        unsigned char raw[8];
        memcpy(raw, &value, sizeof raw);
        bytes.insert(bytes.end(), raw, raw + sizeof raw);  /* the test hosts are little-endian */
    }

    // Call this before the record's type word is written, so that the offset is that of the
    // record's first byte. The length stays 0 until End fills it in.
    void Begin(int32_t type, int32_t subtype, size_t *start)
    {
        *start = Offset();
        placed.push_back({type, subtype, *start, 0});
    }

    // The length goes to the record begun last, so records cannot be nested: each Begin needs its
    // End before the next Begin.
    void End(size_t start) { placed.back().length = Offset() - start; }

    /* width 0 numeric, 1..255 string, -1 continuation; label "" for none. */
    void Variable(int32_t width, const std::string &name, const std::string &label, std::vector<double> missing = {})
    {
        // The count of values doubles as the missing-value code, so this form makes discrete
        // numeric values only. A range needs the codes -2 or -3 and has to go through
        // VariableRecord.
        VariableRecord(width, name, label, (int32_t)missing.size(), MissingBytes(missing, {}));
    }

    /* A variable record whose missing-value code is code, its values' bytes as given. */
    void VariableRecord(int32_t width, const std::string &name, const std::string &label, int32_t code,
                        const Bytes &values)
    {
        // The fixed part is six words and an 8-byte name, 32 bytes in all: width at 4, label flag
        // at 8, missing-value code at 12, name at 24. A label's length word follows at 32. The
        // table of changed words further down relies on these places.
        size_t start;
        Begin(2, 0, &start);
        PutWord(&bytes, 2);
        PutWord(&bytes, width);
        PutWord(&bytes, label.empty() ? 0 : 1);
        PutWord(&bytes, code);
        // A format is packed as type, width and decimals in one byte each, from the third byte
        // down. 0x050802 is type 5, width 8, 2 decimals, as the test of joined variables reads it
        // back. Strings all get 0x011400, type 1 and width 20, whatever their own width. The two
        // words are the print and the write format.
        PutWord(&bytes, width > 0 ? 0x011400 : 0x050802);
        PutWord(&bytes, width > 0 ? 0x011400 : 0x050802);
        Text(name, 8);
        if (!label.empty()) {
            // The length word holds the label's true length, while the text is padded to a
            // multiple of 4. A label of 5 bytes such as Notes writes the length 5 and then 8
            // bytes, and a reader that skipped only 5 would look for the missing values 3 bytes
            // too early.
            PutWord(&bytes, (int32_t)label.size());
            Text(label, (label.size() + 3) / 4 * 4);
        }
        bytes.insert(bytes.end(), values.begin(), values.end());
        End(start);
    }

    void String(int32_t width, const std::string &name, const std::string &label)
    {
        // The first 8 bytes belong to the named record and each further 8, or part of 8, take a
        // continuation record. Width 20 gives continuations at 8 and 16, so 3 records; width 255
        // gives 31 of them, so 32 records; widths up to 8 give none.
        Variable(width, name, label);
        for (int32_t used = 8; used < width; used += 8)
            Variable(-1, "", "");
    }

    // Units are counted from 1 here and include continuations, so a variable behind a string of
    // width 20 lies three units further on. Two records are written, and both get an entry in
    // placed: the labels as type 3 and the units they apply to as type 4.
    void ValueLabels(const std::vector<std::pair<double, std::string>> &labels, const std::vector<int32_t> &units)
    {
        size_t start;
        Begin(3, 0, &start);
        PutWord(&bytes, 3);
        PutWord(&bytes, (int32_t)labels.size());
        for (const auto &label : labels) {
            Double(label.first);
            bytes.push_back((unsigned char)label.second.size());
            // The length byte and the text together fill a multiple of 8 bytes. A label of 19
            // bytes gives (1 + 19 + 7) / 8 * 8 - 1 = 23 bytes of text, which with its length byte
            // make 24. The length must fit that one byte, so labels may not pass 255 bytes.
            Text(label.second, (1 + label.second.size() + 7) / 8 * 8 - 1);
        }
        End(start);
        // The record of units must follow its labels directly, as the walk refuses a type 4 that
        // has no type 3 before it.
        Begin(4, 0, &start);
        PutWord(&bytes, 4);
        PutWord(&bytes, (int32_t)units.size());
        for (int32_t unit : units)
            PutWord(&bytes, unit);
        End(start);
    }

    void Document(const std::vector<std::string> &lines)
    {
        size_t start;
        Begin(6, 0, &start);
        PutWord(&bytes, 6);
        PutWord(&bytes, (int32_t)lines.size());
        // Document lines have no length of their own: each takes 80 bytes, padded with spaces, and
        // a longer one would be cut.
        for (const std::string &line : lines)
            Text(line, 80);
        End(start);
    }

    void Extension(int32_t subtype, int32_t size, const Bytes &data)
    {
        size_t start;
        Begin(7, subtype, &start);
        PutWord(&bytes, 7);
        PutWord(&bytes, subtype);
        PutWord(&bytes, size);
        // The count is worked out from the data, so size must be above zero and the data a whole
        // multiple of it. The division drops a remainder, but its bytes would still be written,
        // and the next record would no longer begin where the counts say.
        PutWord(&bytes, (int32_t)(data.size() / (size_t)size));
        bytes.insert(bytes.end(), data.begin(), data.end());
        End(start);
    }

    void TextExtension(int32_t subtype, const std::string &text) { Extension(subtype, 1, Bytes(text.begin(), text.end())); }

    void Words(int32_t subtype, const std::vector<int32_t> &words)
    {
        Bytes data;
        for (int32_t word : words)
            PutWord(&data, word);
        // Word data has elements of 4 bytes, so the record's count is the number of words.
        Extension(subtype, 4, data);
    }

    /* The file: header, these records, the termination record, then data. */
    Bytes File(const Bytes &data = {1, 2, 3, 4, 5, 6, 7, 8}) const
    {
        SavFixture fixture;
        fixture.other = bytes;
        fixture.data = data;
        return BuildSav(fixture);
    }
};

/* Every kind of record the walk reads, with a very long string of 300 bytes. */
DictionaryBuilder RichDictionary()
{
    // The order fixes the indexes in placed that the stop test uses: AGE is 0, CITY 1 to 3, NOTE 4
    // to 35, NOTE0 36 to 41, SCORE 42, the value labels 43 and their units 44, the document 45,
    // and the extensions 46 to 51. Adding or moving a record here means changing that table as
    // well.
    DictionaryBuilder builder;
    builder.Variable(0, "AGE", "Age in years", {-1, 999});
    builder.String(20, "CITY", "City");
    builder.String(255, "NOTE", "Notes");     /* the very long string's first segment */
    builder.String(48, "NOTE0", "");          /* and its second: 300 - 252 bytes */
    builder.Variable(0, "SCORE", "");
    // The units are counted from 1: 1 + 3 + 32 + 6 records come before SCORE, so it is unit 43.
    builder.ValueLabels({{1, "one"}, {2, "two, a longer label"}}, {1, 43});
    builder.Document({"first line", "second line"});
    builder.Words(3, {1, 6, 2, -1, 1, 1, 2, 65001});
    // Three words for each named variable record, continuations not counted: AGE, CITY, the two
    // segments of NOTE, then SCORE with 2, 10, 1.
    builder.Words(11, {3, 8, 1, 1, 20, 0, 1, 32, 0, 1, 32, 0, 2, 10, 1});
    builder.TextExtension(13, "AGE=Age\tCITY=City_of_residence\tNOTE=Note\tSCORE=score");
    // The length is passed because the text holds a zero byte, at which a string made from the
    // bare literal would end. The 12 bytes are the entry's 10, the zero and the tab.
    builder.TextExtension(14, std::string("NOTE=00300\0\t", 12));
    builder.TextExtension(20, "UTF-8");
    builder.Extension(99, 2, {1, 2, 3, 4});  /* unknown: skipped by its size and count */
    return builder;
}

// The builder's notes are the yardstick: the walk must list the same records in the same order,
// continuation records among them, with the same offsets and lengths. A wrong padding anywhere
// would shift each record after it.
TEST(RecordReader, RecordsLieWhereTheyWereBuilt)
{
    DictionaryBuilder builder = RichDictionary();
    Bytes file = builder.File();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << dictionary.stop_reason;
    std::vector<Placed> expected = builder.placed;
    // The builder does not note the termination record, as File() adds it. It follows the last
    // record directly and takes 8 bytes, its type word and one more.
    expected.push_back({999, 0, builder.Offset(), 8});
    ASSERT_EQ(dictionary.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        const SavRecord &record = dictionary.records[i];
        EXPECT_EQ(record.type, expected[i].type) << "record " << i;
        EXPECT_EQ(record.subtype, expected[i].subtype) << "record " << i;
        EXPECT_EQ(record.offset, expected[i].offset) << "record " << i << " at " << Hex((uint32_t)expected[i].offset);
        EXPECT_EQ(record.length, expected[i].length) << "record " << i;
    }
    EXPECT_EQ(dictionary.structural_end, builder.Offset() + 8);
    EXPECT_TRUE(dictionary.scan_found);
    // The scan looks for the termination pattern without walking the records. No earlier bytes in
    // this dictionary look like it, so both ways arrive at the same end.
    EXPECT_EQ(dictionary.scan_end, dictionary.structural_end);
}

TEST(RecordReader, VariablesJoinTheirRecords)
{
    Bytes file = RichDictionary().File();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << dictionary.stop_reason;
    /* AGE 1 unit, CITY 3, NOTE 32 + 6, SCORE 1. */
    EXPECT_EQ(dictionary.case_units, 43);
    // The first units here count from 0, unlike those in the value label record: SCORE is expected
    // at 42 while the record names it as 43. The widths of strings are in bytes, and NOTE covers
    // both its segments with 300 bytes in 32 + 6 units.
    struct Row {
        const char *name;
        const char *short_name;
        int32_t type, width, first_unit, units;
        size_t segments;
        const char *label;
    } rows[] = {
        {"Age", "AGE", VARIABLE_NUMERIC, 0, 0, 1, 1, "Age in years"},
        {"City_of_residence", "CITY", VARIABLE_STRING, 20, 1, 3, 1, "City"},
        {"Note", "NOTE", VARIABLE_STRING, 300, 4, 38, 2, "Notes"},
        {"score", "SCORE", VARIABLE_NUMERIC, 0, 42, 1, 1, ""},
    };
    ASSERT_EQ(dictionary.variables.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < dictionary.variables.size(); i++) {
        const DictionaryVariable &v = dictionary.variables[i];
        const Row &row = rows[i];
        EXPECT_EQ(v.position, (int32_t)i) << row.name;
        EXPECT_EQ(v.name, row.name);
        EXPECT_EQ(v.short_name, row.short_name) << row.name;
        EXPECT_EQ(v.type, row.type) << row.name;
        EXPECT_EQ(v.width, row.width) << row.name;
        EXPECT_EQ(v.first_unit, row.first_unit) << row.name;
        EXPECT_EQ(v.units, row.units) << row.name;
        EXPECT_EQ(v.segments.size(), row.segments) << row.name;
        EXPECT_EQ(VariableLabel(&dictionary, &v), row.label) << row.name;
    }
    const DictionaryVariable &note = dictionary.variables[2];
    ASSERT_EQ(note.segments.size(), 2u);
    // The segments follow each other without a gap, 4 + 32 = 36. Their widths add up to 303 rather
    // than 300, because the first is declared as 255 but carries 252 of the string's bytes.
    EXPECT_EQ(note.segments[0].first_unit, 4);
    EXPECT_EQ(note.segments[0].units, 32);
    EXPECT_EQ(note.segments[0].width, 255);
    EXPECT_EQ(note.segments[1].first_unit, 36);
    EXPECT_EQ(note.segments[1].units, 6);
    EXPECT_EQ(note.segments[1].width, 48);

    const DictionaryVariable &age = dictionary.variables[0];
    ASSERT_EQ(age.missing.values.size(), 2u);
    EXPECT_EQ(age.missing.values[1], 999);
    // The packed 0x050802 of a numeric variable, taken apart.
    EXPECT_EQ(age.print_format.type, 5);
    EXPECT_EQ(age.print_format.width, 8);
    EXPECT_EQ(age.print_format.decimals, 2);
    std::vector<ValueLabel> labels = VariableValueLabels(&dictionary, &age);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].number, 2);
    EXPECT_EQ(labels[1].label, "two, a longer label");
    /* Unit 43 is SCORE, the last. */
    EXPECT_EQ(VariableValueLabels(&dictionary, &dictionary.variables[3]).size(), 2u);
    /* One set, shared by the two variables the record pair names. */
    EXPECT_EQ(dictionary.value_label_sets.size(), 1u);
    /* 7.11 gives three words per segment; the very long string takes its first's. */
    EXPECT_TRUE(note.display.present);
    EXPECT_EQ(note.display.width, 32);
    EXPECT_EQ(dictionary.variables[3].display.measure, 2);
    EXPECT_EQ(dictionary.facts.encoding, "UTF-8");
    EXPECT_EQ(dictionary.facts.character_code, 65001);
    ASSERT_EQ(dictionary.facts.documents.size(), 2u);
    EXPECT_EQ(dictionary.facts.documents[1], "second line");
    EXPECT_EQ(dictionary.facts.file_label, "MORVANIK FIXTURE FILE LABEL");
}

/* Each code's values where the record holds them, behind labels of every padding, and
   the record after each found where it lies: one variable a row, all in one file. */
TEST(RecordReader, MissingValuesAreReadAsEachCodeLaysThemOut)
{
    // The code decides how the values are read: 0 to 3 is a count of single values, -2 is a range
    // of two values, and -3 is a range followed by one single value. For RANGE1 the record holds
    // -5, 5 and 99, which become the range from -5 to 5 and the value 99.
    struct Row {
        const char *name;
        int32_t width;
        const char *label;
        int32_t code;
        std::vector<double> numbers;      /* the record's values, for a number */
        std::vector<std::string> texts;   /* for a string */
        bool has_range;
        double low, high;
        std::vector<double> values;       /* as read */
        std::vector<std::string> read_texts;
    } rows[] = {
        {"NONE", 0, "", 0, {}, {}, false, 0, 0, {}, {}},
        {"THREE", 0, "", 3, {1, 2, -3.5}, {}, false, 0, 0, {1, 2, -3.5}, {}},
        {"RANGE", 0, "Four", -2, {0, 10}, {}, true, 0, 10, {}, {}},
        {"RANGE1", 0, "Label", -3, {-5, 5, 99}, {}, true, -5, 5, {99}, {}},
        {"ONE", 0, "Seven b", 1, {7}, {}, false, 0, 0, {7}, {}},
        {"TEXTS", 8, "odd", 2, {}, {"ab", "xyz  z"}, false, 0, 0, {}, {"ab", "xyz  z"}},
        {"NARROW", 3, "", 1, {}, {"abcdefgh"}, false, 0, 0, {}, {"abc"}},
    };
    DictionaryBuilder builder;
    for (const Row &row : rows)
        builder.VariableRecord(row.width, row.name, row.label, row.code, MissingBytes(row.numbers, row.texts));
    // The labels have 0, 3, 4, 5 and 7 bytes, so the values behind them begin after 0, 1 or 3
    // bytes of padding.
    Bytes file = builder.File();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << dictionary.stop_reason;
    ASSERT_EQ(dictionary.variables.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < dictionary.variables.size(); i++) {
        const Row &row = rows[i];
        const DictionaryVariable &v = dictionary.variables[i];
        const MissingValues &m = v.missing;
        EXPECT_EQ(v.short_name, row.name) << row.name;
        // One index serves both lists because no row is wider than 8 bytes: without continuation
        // records, variable i is also record i.
        EXPECT_EQ(Hex((uint32_t)v.record_offset), Hex((uint32_t)builder.placed[i].offset)) << row.name;
        EXPECT_EQ(VariableLabel(&dictionary, &v), row.label) << row.name;
        EXPECT_EQ(m.code, row.code) << row.name;
        EXPECT_EQ(m.has_range, row.has_range) << row.name;
        if (row.has_range) {
            // Comparing the bits asks for the very same double, which an equality of values would
            // not: 0 and -0 are equal as numbers.
            EXPECT_EQ(DoubleBits(m.range_low), DoubleBits(row.low)) << row.name;
            EXPECT_EQ(DoubleBits(m.range_high), DoubleBits(row.high)) << row.name;
        }
        ASSERT_EQ(m.values.size(), row.values.size()) << row.name;
        for (size_t k = 0; k < m.values.size(); k++)
            EXPECT_EQ(DoubleBits(m.values[k]), DoubleBits(row.values[k])) << row.name << ", value " << k;
        ASSERT_EQ(m.texts.size(), row.read_texts.size()) << row.name;
        // Texts lose the spaces that pad them but keep those inside, as in xyz  z, and they are
        // cut to the variable's width: a width of 3 leaves abc of abcdefgh.
        for (size_t k = 0; k < m.texts.size(); k++)
            EXPECT_EQ(HexBytes(m.texts[k]), HexBytes(row.read_texts[k])) << row.name << ", text " << k;
    }
}

/* An ASCII name's folding, made here apart from the reader's. */
std::string SmallLetters(std::string name)
{
    // The cast matters, since tolower takes the value of an unsigned char and a negative char
    // would be out of its range.
    for (char &c : name)
        c = (char)tolower((unsigned char)c);
    return name;
}

TEST(RecordReader, LongNamesTakeTheLastEntryOfEachShortName)
{
    // The entries must match a short name whole. AGE with a trailing blank, AGEAGEAGE and the
    // prefix AG all leave the variable AGE with its short name, and so does an entry without a
    // name or without an equals sign. Where a short name comes twice, the later entry wins, so
    // Second is expected over First.
    struct Row {
        const char *name;
        std::string long_names;
        const char *age, *city;
    } rows[] = {
        {"in order", "AGE=Age\tCITY=City", "Age", "City"},
        {"out of order", "CITY=City\tAGE=Age", "Age", "City"},
        {"a name given twice", "AGE=First\tCITY=City\tAGE=Second", "Second", "City"},
        {"an empty long name", "AGE=\tCITY=City", "AGE", "City"},
        {"no equals sign", "AGE\tCITY=City", "AGE", "City"},
        {"a key no short name has", "AGEAGEAGE=Long\tCITY=City", "AGE", "City"},
        {"a key of one more byte", "AGE =Blank\tCITY=City", "AGE", "City"},
        {"a prefix of another key", "AG=Ag\tCITY=City\tCITYX=X", "AGE", "City"},
        {"empty", "", "AGE", "CITY"},
    };
    for (const Row &row : rows) {
        DictionaryBuilder builder;
        builder.Variable(0, "AGE", "", {});
        builder.String(8, "CITY", "");
        builder.TextExtension(13, row.long_names);
        Bytes file = builder.File();
        SavDictionary dictionary;
        ReadDictionaryBytes(file.data(), file.size(), &dictionary);
        ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << row.name << ": " << dictionary.stop_reason;
        ASSERT_EQ(dictionary.variables.size(), 2u) << row.name;
        EXPECT_EQ(dictionary.variables[0].name, row.age) << row.name;
        EXPECT_EQ(dictionary.variables[1].name, row.city) << row.name;
        // The folded name is that of the name finally chosen, so a variable that keeps its short
        // name AGE is matched as age.
        EXPECT_EQ(dictionary.variables[0].matching_name, SmallLetters(row.age)) << row.name;
        EXPECT_EQ(dictionary.variables[1].matching_name, SmallLetters(row.city)) << row.name;
    }
}

/* The long names of wide files, given in any order and some twice: each variable finds
   its own entry among the many, the last given of its short name. */
TEST(RecordReader, EachOfManyVariablesTakesItsOwnLongName)
{
    const struct {
        int variables;
        bool reversed;
        bool some_twice;
    } rows[] = {{1, false, false}, {16, true, false}, {17, false, true}, {1000, true, true}, {5000, false, true}};
    for (const auto &row : rows) {
        DictionaryBuilder builder;
        std::vector<std::string> entries;
        for (int i = 0; i < row.variables; i++) {
            builder.Variable(0, "V" + std::to_string(i), "");
            // Every third variable gets an extra entry before its usual one, so in the given order
            // the name Question_ comes last and wins.
            if (row.some_twice && i % 3 == 0)
                entries.push_back("V" + std::to_string(i) + "=Given_first_" + std::to_string(i));
            entries.push_back("V" + std::to_string(i) + "=Question_" + std::to_string(i));
        }
        if (row.reversed)
            std::reverse(entries.begin(), entries.end());
        std::string long_names;
        for (const std::string &entry : entries)
            long_names += (long_names.empty() ? "" : "\t") + entry;
        builder.TextExtension(13, long_names);
        Bytes file = builder.File();
        SavDictionary dictionary;
        ReadDictionaryBytes(file.data(), file.size(), &dictionary);
        ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << row.variables << ": " << dictionary.stop_reason;
        ASSERT_EQ(dictionary.variables.size(), (size_t)row.variables);
        for (int i = 0; i < row.variables; i++) {
            std::string expected = row.reversed && row.some_twice && i % 3 == 0 ? "Given_first_" : "Question_";
            expected += std::to_string(i);
            // This stops at the first mismatch, as a fault in the lookup could otherwise report
            // thousands of variables.
            ASSERT_EQ(dictionary.variables[(size_t)i].name, expected) << row.variables << " variables, variable " << i;
            ASSERT_EQ(dictionary.variables[(size_t)i].matching_name, SmallLetters(expected)) << row.variables << " variables, variable " << i;
        }
    }
}

/* The inverse of an odd number modulo 2^64, by Newton's steps. */
static uint64_t InverseOf(uint64_t odd)
{
    // An odd number times itself is 1 modulo 8, so the number is its own inverse in the lowest 3
    // bits, and each step doubles the correct bits: 3, 6, 12, 24, 48, 96. Six steps thus cover 64
    // bits. For 3, one step gives 3 * (2 - 9) = -21, and 3 * -21 = -63 is 1 modulo 64. An even
    // number has no inverse, and unsigned arithmetic wraps as needed.
    uint64_t inverse = odd;
    for (int step = 0; step < 6; step++)
        inverse *= 2 - odd * inverse;
    return inverse;
}

/* count distinct 8-byte short names, printable and without '=', that a table of 2^bits
   slots places at first, first + step, ...: made backwards from the slot, as a file
   ground to be slow would be, by undoing the multiplier. */
static std::vector<std::string> CrowdedShortNames(size_t count, int bits, uint64_t first, uint64_t step)
{
    const uint64_t inverse = InverseOf(kSlotMultiplier);
    std::vector<std::string> names;
    uint64_t trial = 1;
    while (names.size() < count) {
        // The slot depends on the names found so far, not on the trial, so the same slot is tried
        // until a printable name turns up. The mask wraps it: with 10 bits, first 900 and step 1,
        // the name at index 124 goes to slot 1024 & 1023 = 0.
        uint64_t slot = (first + names.size() * step) & ((1ull << bits) - 1);
        // The slot fills the top bits of the product, and the shifted trial fills only the bits
        // below, so it varies the name without touching the slot.
        uint64_t product = slot << (64 - bits) | (trial++ * 0x2545F4914F6CDD1Dull) >> bits;
        // This undoes the hash: adding 8 to packed and multiplying by kSlotMultiplier gives the
        // product back, with the slot in its top bits. Should the table's way of mixing a key
        // change, this line has to follow, or the names no longer crowd.
        uint64_t packed = product * inverse - 8;
        char bytes[8];
        memcpy(bytes, &packed, sizeof bytes);   /* the test hosts are little-endian */
        bool printable = true;
        // A space, a tab or an equals sign in the name would be read as padding or as a separator
        // of the long names record and change the key. Bytes from 0x80 on fail as well, whether
        // char is signed or not.
        for (char byte : bytes)
            printable = printable && byte > ' ' && byte < 0x7F && byte != '=';
        if (printable)
            names.push_back(std::string(bytes, sizeof bytes));
    }
    return names;
}

static std::string HexOfBytes(const std::string &bytes)
{
    std::string hex;
    char digits[3];
    // The bytes are taken as unsigned, so that one from 0x80 on prints as two digits and fits the
    // buffer.
    for (unsigned char byte : bytes) {
        snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

/* Short names made to crowd one run of slots, wrapping past the last: each variable
   still takes its own long name, the later of two entries, or keeps its short name
   where none is given; past the bound the table gives way to its sorted places. */
TEST(RecordReader, ShortNamesCrowdedIntoOneRunStillFindTheirLongNames)
{
    // Every fourth named variable has two entries, so 20 named ones give 25 entries for a table of
    // 64 slots, and 300 give 375 for one of 1024. In the last row the 340 names take slots 0, 3, 6
    // up to 1017, each its own, so the same number of entries stays within the bound.
    const struct {
        const char *name;
        size_t named, unnamed;   /* variables given a long name, and not */
        int bits;                /* of the table those entries make */
        uint64_t first, step;
        bool sorted;
    } rows[] = {
        {"one slot, wrapping, within the bound", 20, 5, 6, 60, 0, false},
        {"one slot, past the bound", 300, 40, 10, 1023, 0, true},
        {"next slots, wrapping, past the bound", 300, 40, 10, 900, 1, true},
        {"spread slots", 300, 40, 10, 0, 3, false},
    };
    for (const auto &row : rows) {
        // The unnamed variables are aimed at the same run of slots as the named. Their lookups
        // have to pass through the crowd and still end with nothing found.
        std::vector<std::string> shorts = CrowdedShortNames(row.named + row.unnamed, row.bits, row.first, row.step);
        DictionaryBuilder builder;
        std::string long_names;
        for (size_t i = 0; i < shorts.size(); i++) {
            builder.Variable(0, shorts[i], "");
            if (i >= row.named)
                continue;
            if (i % 4 == 0)
                long_names += shorts[i] + "=Given_first_" + std::to_string(i) + "\t";
            long_names += shorts[i] + "=Question_" + std::to_string(i) + "\t";
        }
        EntryTable table;
        // A table is made here from the same text, to see whether it changed to its sorted form
        // and to try its lookups apart from the reader.
        MakeEntryTable(long_names, 0, &table);
        EXPECT_EQ(table.sorted, row.sorted) << row.name;
        builder.TextExtension(13, long_names);
        Bytes file = builder.File();
        SavDictionary dictionary;
        ReadDictionaryBytes(file.data(), file.size(), &dictionary);
        ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << row.name << ": " << dictionary.stop_reason;
        ASSERT_EQ(dictionary.variables.size(), shorts.size()) << row.name;
        for (size_t i = 0; i < shorts.size(); i++) {
            std::string expected = i < row.named ? "Question_" + std::to_string(i) : shorts[i];
            const std::string_view *found = FindEntry(&table, shorts[i]);
            // No entry is a null pointer, and the variable then keeps its short name, so both
            // checks share one expected value.
            EXPECT_EQ(found == NULL ? shorts[i] : std::string(*found), expected)
                << row.name << ", the table, short name " << HexOfBytes(shorts[i]);
            EXPECT_EQ(dictionary.variables[i].name, expected) << row.name << ", short name " << HexOfBytes(shorts[i]);
        }
    }
}

/* Long names ground so that their matching names share a slot of the name index: the
   index still finds each name's first holder and misses a name none holds, by its
   table within the bound and by its sorted positions past it. */
TEST(RecordReader, NamesCrowdedIntoOneSlotOfTheIndexAreStillFound)
{
    const struct {
        const char *name;
        size_t names;
        int bits;   /* of the index those names make */
        bool sorted;
    } rows[] = {
        {"wrapping, within the bound", 20, 6, false},
        {"past the bound", 300, 10, true},
    };
    for (const auto &row : rows) {
        // The number of the last slot, which with a size that is a power of two is also the mask
        // for the hash. Names that all begin there make the search wrap to slot 0 at once.
        const uint64_t last = (1ull << row.bits) - 1;
        std::vector<std::string> names;
        // One name more than needed is made. The extra one hashes to the same slot as the others
        // but is given to no variable, so looking for it has to pass the whole crowd before it may
        // report nothing.
        for (uint64_t trial = 0; names.size() < row.names + 1; trial++) {
            std::string name = "q" + std::to_string(trial);
            if ((NameHash(name) & last) == last)
                names.push_back(name);
        }
        std::string absent = names.back();
        names.pop_back();
        DictionaryBuilder builder;
        std::string long_names;
        for (size_t i = 0; i < names.size(); i++) {
            // The short names V0, V1 and so on are plain; the crowding is in the long names, whose
            // folded forms the index holds.
            builder.Variable(0, "V" + std::to_string(i), "");
            /* The last variable's name folds as the first's: the first holds it. */
            std::string given = i + 1 == names.size() ? "Q" + names[0].substr(1) : names[i];
            long_names += "V" + std::to_string(i) + "=" + given + "\t";
        }
        builder.TextExtension(13, long_names);
        Bytes file = builder.File();
        SavDictionary dictionary;
        ReadDictionaryBytes(file.data(), file.size(), &dictionary);
        ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << row.name << ": " << dictionary.stop_reason;
        EXPECT_EQ(dictionary.name_index.sorted, row.sorted) << row.name;
        // The last variable shares its folded name with the first, so 20 variables make 19
        // distinct names and 300 make 299.
        EXPECT_EQ(dictionary.name_index.distinct, names.size() - 1) << row.name;
        // The last name in the list is left out because no variable received it. The first name
        // must lead to position 0, not to the last variable, which folds alike.
        for (size_t i = 0; i + 1 < names.size(); i++) {
            const DictionaryVariable *found = FindVariable(&dictionary, names[i]);
            EXPECT_EQ(found == NULL ? -1 : found->position, (int32_t)i) << row.name << ", " << names[i];
        }
        EXPECT_TRUE(FindVariable(&dictionary, absent) == NULL) << row.name << ", " << absent;
    }
}

// FindVariable compares folded names, so a caller folds its name with MatchingName first. The long
// name has taken the place of the short one: CITY finds nothing, since that variable is now called
// City_of_residence.
TEST(RecordReader, VariablesAreFoundByNameInAnyCapitals)
{
    Bytes file = RichDictionary().File();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    struct Row {
        const char *name;
        int32_t position;   /* -1: none */
    } rows[] = {{"City_of_residence", 1}, {"CITY_OF_RESIDENCE", 1}, {"note", 2}, {"CITY", -1}, {"", -1}};
    for (const Row &row : rows) {
        const DictionaryVariable *found = FindVariable(&dictionary, MatchingName(row.name, ENCODING_UTF8));
        EXPECT_EQ(found == NULL ? -1 : found->position, row.position) << row.name;
    }
}

/* A record naming a variable by its own bytes finds what its folding finds: the first
   variable of that folding, even where a later one bears exactly those bytes. */
TEST(RecordReader, RecordsNamingVariablesFindTheFirstOfTheirFolding)
{
    // The sharp s folds to ss, so the names of V1 and V2 fold to the same strasse. Whichever
    // spelling a record uses, the attributes go to V1 and V2 gets none. The third row expects ba,
    // as attributes keep the order in which the record gives them.
    struct Row {
        const char *attributes;   /* 7.18 */
        const char *expected[3];  /* each variable's attribute names, joined */
    } rows[] = {
        {"Stra\xC3\x9F" "e:a('1'\n)/STRASSE:b('2'\n)/x:c('3'\n)", {"ab", "", "c"}},
        {"STRASSE:a('1'\n)/Stra\xC3\x9F" "e:b('2'\n)/x:c('3'\n)", {"ab", "", "c"}},
        {"x:c('3'\n)/STRASSE:b('2'\n)/strasse:a('1'\n)", {"ba", "", "c"}},
        {"X:c('3'\n)/none:d('4'\n)/Stra\xC3\x9F" "e:a('1'\n)", {"a", "", "c"}},
    };
    for (const Row &row : rows) {
        DictionaryBuilder builder;
        builder.Variable(0, "V1", "");
        builder.Variable(0, "V2", "");
        builder.Variable(0, "V3", "");
        // The last word, 65001, is the UTF-8 code page. No record of subtype 20 is added here, so
        // this is what tells the names' encoding.
        builder.Words(3, {1, 6, 2, -1, 1, 1, 2, 65001});
        // The literal is split after the escape because the e that follows is a hexadecimal digit
        // and would be taken into it.
        builder.TextExtension(13, "V1=Stra\xC3\x9F" "e\tV2=STRASSE\tV3=x");
        builder.TextExtension(18, row.attributes);
        Bytes file = builder.File();
        SavDictionary dictionary;
        ReadDictionaryBytes(file.data(), file.size(), &dictionary);
        ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << row.attributes << ": " << dictionary.stop_reason;
        ASSERT_EQ(dictionary.variables.size(), 3u) << row.attributes;
        for (size_t i = 0; i < 3; i++) {
            std::string names;
            for (const Attribute &attribute : VariableAttributes(&dictionary, &dictionary.variables[i]))
                names += attribute.name;
            EXPECT_EQ(names, row.expected[i]) << row.attributes << ", variable " << i + 1;
        }
    }
}

/* 7.21's bytes for one string variable: its name, width and labels, each counted. */
Bytes LongStringLabels(const std::string &name, int32_t width, const std::vector<std::pair<std::string, std::string>> &labels)
{
    // Nothing is padded here: each length is followed by exactly that many bytes, so the next
    // count may lie at any offset. The result goes into an extension with elements of 1 byte.
    Bytes data;
    PutWord(&data, (int32_t)name.size());
    data.insert(data.end(), name.begin(), name.end());
    PutWord(&data, width);
    PutWord(&data, (int32_t)labels.size());
    for (const auto &label : labels) {
        PutWord(&data, (int32_t)label.first.size());
        data.insert(data.end(), label.first.begin(), label.first.end());
        PutWord(&data, (int32_t)label.second.size());
        data.insert(data.end(), label.second.begin(), label.second.end());
    }
    return data;
}

/* The records give labels, value label sets and attributes in an order of their own,
   sets naming variables out of order and 7.18 naming one twice: each variable keeps
   its own, however they lie in the tables the dictionary keeps them in. */
TEST(RecordReader, EachVariableKeepsItsOwnLabelSetsAndAttributes)
{
    DictionaryBuilder builder;
    builder.Variable(0, "V1", "First question");
    builder.Variable(0, "V2", "");
    builder.String(9, "V3", "Third, a string");
    builder.Variable(0, "V4", "Fourth");
    // V3 is a string of 9 bytes and takes units 3 and 4, so unit 5 is V4. The first set goes to V4
    // and V1 and the second to V1 alone, which is why V1 expects yes and then no, in the order of
    // the sets.
    builder.ValueLabels({{1, "yes"}}, {5, 1});
    builder.ValueLabels({{2, "no"}}, {1});
    builder.Extension(21, 1, LongStringLabels("V3", 9, {{"abc", "letters"}}));
    // V4 is named twice, once in small letters, and must end up with the attributes of both
    // places. The slash inside the quotes of a/b belongs to the value and does not begin another
    // variable.
    builder.TextExtension(18, "V4:$@Role('0'\n)/V1:Question('How old?'\n)/v4:Note('a/b'\n'second'\n)");
    Bytes file = builder.File();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << dictionary.stop_reason;
    struct Row {
        const char *label;
        const char *value_labels;   /* each label, then ";" */
        const char *attributes;     /* name=values, values joined by ",", then ";" */
    } rows[] = {
        {"First question", "yes;no;", "Question=How old?;"},
        {"", "", ""},
        {"Third, a string", "letters;", ""},
        {"Fourth", "yes;", "$@Role=0;Note=a/b,second;"},
    };
    ASSERT_EQ(dictionary.variables.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < dictionary.variables.size(); i++) {
        const DictionaryVariable *variable = &dictionary.variables[i];
        std::string labels, attributes;
        for (const ValueLabel &label : VariableValueLabels(&dictionary, variable))
            labels += label.label + ";";
        for (const Attribute &attribute : VariableAttributes(&dictionary, variable)) {
            attributes += attribute.name + "=";
            for (size_t k = 0; k < attribute.values.size(); k++)
                attributes += (k > 0 ? "," : "") + attribute.values[k];
            attributes += ";";
        }
        EXPECT_EQ(VariableLabel(&dictionary, variable), rows[i].label) << "variable " << i + 1;
        EXPECT_EQ(labels, rows[i].value_labels) << "variable " << i + 1;
        EXPECT_EQ(attributes, rows[i].attributes) << "variable " << i + 1;
    }
    // The value a label belongs to is checked apart, as the rows above compare only the label
    // texts.
    EXPECT_EQ(VariableValueLabels(&dictionary, &dictionary.variables[2])[0].text, "abc");
}

/* One record pair may label every variable of a large file: its labels are kept once,
   so that the memory follows the file's bytes rather than labels times variables. */
TEST(RecordReader, ALabelSetNamingManyVariablesIsKeptOnce)
{
    DictionaryBuilder builder;
    std::vector<int32_t> units;
    for (int32_t i = 0; i < 1000; i++) {
        builder.Variable(0, "V" + std::to_string(i), "");
        // Each variable is numeric and takes one unit, so its unit is its index plus 1.
        units.push_back(i + 1);
    }
    std::vector<std::pair<double, std::string>> labels;
    for (int i = 0; i < 50; i++)
        labels.push_back(std::make_pair((double)i, "label " + std::to_string(i)));
    builder.ValueLabels(labels, units);
    Bytes file = builder.File();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << dictionary.stop_reason;
    ASSERT_EQ(dictionary.value_label_sets.size(), 1u);
    EXPECT_EQ(dictionary.value_label_sets[0].size(), 50u);
    for (const DictionaryVariable &variable : dictionary.variables) {
        size_t count = 0;
        const int32_t *sets = VariableLabelSets(&dictionary, &variable, &count);
        // A variable holds indexes into value_label_sets rather than the labels themselves, and
        // here each of the 1000 must hold the single index 0.
        ASSERT_EQ(std::vector<int32_t>(sets, sets + count), std::vector<int32_t>{0}) << variable.name;
    }
    EXPECT_EQ(VariableValueLabels(&dictionary, &dictionary.variables[999])[49].label, "label 49");
}

/* A change to the rich dictionary's bytes, and where and why the walk must stop. */
struct StopRow {
    const char *name;
    size_t record;          /* index of the record the change is made in */
    size_t at;              /* offset into that record */
    int32_t word;           /* written there */
    int stop;
};

TEST(RecordReader, AWalkStopsWithItsReasonAndOffset)
{
    // A record is given by its index in the rich dictionary: 0 is AGE, 2 the first continuation of
    // CITY, 43 and 44 the value labels and their units, 45 the document and 46 the extension 7.3.
    // In the last row 4 bytes times 0x7FFFFFFF is 0x1FFFFFFFC, which 32 bits would cut to
    // 0xFFFFFFFC; the length has to be worked out in a wider type to be seen as past the end.
    const StopRow rows[] = {
        {"unknown record type", 5, 0, 5, DICTIONARY_UNKNOWN_RECORD},
        {"record type 4 without 3", 43, 0, 4, DICTIONARY_BAD_RECORD},
        {"variable width 256", 0, 4, 256, DICTIONARY_BAD_RECORD},
        {"label flag 2", 0, 8, 2, DICTIONARY_BAD_RECORD},
        {"missing count 4", 0, 12, 4, DICTIONARY_BAD_COUNT},
        {"negative label length", 0, 32, -1, DICTIONARY_BAD_COUNT},
        {"continuation first", 0, 4, -1, DICTIONARY_BAD_RECORD},
        {"continuation missing", 2, 4, 0, DICTIONARY_BAD_RECORD},
        {"negative value label count", 43, 4, -1, DICTIONARY_BAD_COUNT},
        {"value label count past the end", 43, 4, 0x7FFFFFFF, DICTIONARY_PAST_END},
        {"label variables not following", 44, 0, 2, DICTIONARY_BAD_RECORD},
        {"negative label variable count", 44, 4, -1, DICTIONARY_BAD_COUNT},
        {"negative document lines", 45, 4, -1, DICTIONARY_BAD_COUNT},
        {"document past the end", 45, 4, 0x01000000, DICTIONARY_PAST_END},
        {"negative element size", 46, 8, -4, DICTIONARY_BAD_COUNT},
        {"negative element count", 46, 12, -8, DICTIONARY_BAD_COUNT},
        {"elements that overflow 32 bits", 46, 12, 0x7FFFFFFF, DICTIONARY_PAST_END},
    };
    DictionaryBuilder builder = RichDictionary();
    for (const StopRow &row : rows) {
        // This must stop the test, as the index is used on placed right after.
        ASSERT_LT(row.record, builder.placed.size()) << row.name;
        // Every row starts from a fresh copy, so one change never carries over to the next.
        Bytes file = builder.File();
        size_t record_offset = builder.placed[row.record].offset;
        SetWord(&file, record_offset + row.at, row.word);
        SavDictionary dictionary;
        ReadDictionaryBytes(file.data(), file.size(), &dictionary);
        EXPECT_EQ(dictionary.stop, row.stop) << row.name << ": " << dictionary.stop_reason;
        // The offset is that of the record the walk could not read, not of the changed word: a
        // width written at 180 is reported at 176, where the record of AGE begins.
        EXPECT_EQ(dictionary.stop_offset, record_offset)
            << row.name << ": " << Hex((uint32_t)dictionary.stop_offset) << " " << dictionary.stop_reason;
        EXPECT_FALSE(dictionary.stop_reason.empty()) << row.name;
        EXPECT_NE(dictionary.stop_reason.find("at offset " + Hex8((uint32_t)dictionary.stop_offset)), std::string::npos)
            << row.name << ": the reason names the offset as the report writes offsets: " << dictionary.stop_reason;
    }
}

/* Each prefix of the file is copied to a buffer of its own length, so that a read
   past it is a read past the buffer for the sanitizers and valgrind to catch. */
TEST(RecordReader, AFileCutAtEveryLengthStopsBeforeItsEnd)
{
    Bytes file = RichDictionary().File();
    SavDictionary whole;
    ReadDictionaryBytes(file.data(), file.size(), &whole);
    ASSERT_EQ(whole.stop, DICTIONARY_COMPLETE);
    for (size_t length = 0; length <= file.size(); length++) {
        std::vector<unsigned char> prefix(file.begin(), file.begin() + length);
        SavDictionary dictionary;
        ReadDictionaryBytes(prefix.data(), prefix.size(), &dictionary);
        // The data after the termination record is not needed for a complete dictionary, so the
        // lengths from structural_end on must all read as complete.
        bool complete = length >= whole.structural_end;
        ASSERT_EQ(dictionary.stop == DICTIONARY_COMPLETE, complete) << "length " << length << ": "
                                                                     << dictionary.stop_reason;
        // From the header and 8 more bytes on, a cut has to be reported as running past the end.
        // For shorter prefixes the reason is left open, and only completeness and the offset are
        // checked.
        if (!complete && length >= 184) {
            ASSERT_EQ(dictionary.stop, DICTIONARY_PAST_END) << "length " << length;
        }
        ASSERT_LE(dictionary.stop_offset, length) << "length " << length;
    }
}

/* A reading for the variables alone leaves the records' checksums out and everything
   else as the whole reading has it, on the whole file and on every length of it cut
   short; the whole reading's checksums are zlib's of each record's bytes. */
TEST(RecordReader, AReadingWithoutChecksumsReadsAllElseAlike)
{
    Bytes file = RichDictionary().File();
    // The first member asks for the records' checksums and the second for the name index.
    const DictionaryReading variables_alone = {false, true};
    for (size_t length = 0; length <= file.size(); length++) {
        std::vector<unsigned char> prefix(file.begin(), file.begin() + length);
        SavDictionary whole, alone;
        ReadDictionaryBytes(prefix.data(), prefix.size(), &whole);
        ReadDictionaryBytes(prefix.data(), prefix.size(), &alone, &variables_alone);
        ASSERT_EQ(alone.stop, whole.stop) << "length " << length;
        ASSERT_EQ(alone.stop_offset, whole.stop_offset) << "length " << length;
        ASSERT_EQ(alone.stop_reason, whole.stop_reason) << "length " << length;
        ASSERT_EQ(alone.structural_end, whole.structural_end) << "length " << length;
        // The lists must be equally long before the loop below indexes both with the same number.
        ASSERT_EQ(alone.records.size(), whole.records.size()) << "length " << length;
        for (size_t i = 0; i < whole.records.size(); i++) {
            const SavRecord &a = alone.records[i], &w = whole.records[i];
            EXPECT_EQ(a.type, w.type) << "length " << length << ", record " << i;
            EXPECT_EQ(a.subtype, w.subtype) << "length " << length << ", record " << i;
            EXPECT_EQ(a.offset, w.offset) << "length " << length << ", record " << i;
            EXPECT_EQ(a.length, w.length) << "length " << length << ", record " << i;
            // A checksum left out is 0, not a leftover value.
            EXPECT_EQ(a.crc, 0u) << "length " << length << ", record " << i;
            // The expected value comes straight from zlib over the record's offset and length, so
            // it also shows that the checksum covers the whole record, its type word included.
            uint32_t expected = (uint32_t)crc32(0, prefix.data() + w.offset, (uInt)w.length);
            EXPECT_EQ(Hex(w.crc), Hex(expected)) << "length " << length << ", record " << i;
        }
        ASSERT_EQ(alone.variables.size(), whole.variables.size()) << "length " << length;
        for (size_t i = 0; i < whole.variables.size(); i++)
            EXPECT_EQ(alone.variables[i].matching_name, whole.variables[i].matching_name) << "length " << length;
        EXPECT_EQ(alone.value_label_sets.size(), whole.value_label_sets.size()) << "length " << length;
        // This is one text shared by the variables, so comparing it covers what the loop above
        // does not look at one by one.
        EXPECT_EQ(alone.variable_text, whole.variable_text) << "length " << length;
    }
}

/* A reading without the name index finds the same variables as the whole reading, on
   every length of each file cut short: without records that name variables it leaves
   the index out and FindVariable looks through the variables; with 7.18 naming them
   (one of two names that fold alike among them) it makes the index all the same. */
TEST(RecordReader, AReadingWithoutTheNameIndexFindsAlike)
{
    // In the rows where CITY is renamed AGE, that name folds as Age does, and the search for age
    // must lead to the first of the two in both readings. The last row adds a record that names
    // variables, so the same holds while the attributes are being assigned.
    struct Row {
        const char *name;
        const char *long_names;
        const char *attributes;   /* 7.18, none when NULL */
        bool indexed;
    } rows[] = {
        {"no naming records", "AGE=Age\tCITY=City\tNOTE=Note\tSCORE=score", NULL, false},
        {"two names fold alike", "AGE=Age\tCITY=AGE\tNOTE=Note\tSCORE=score", NULL, false},
        {"7.18 names two", "AGE=Age\tCITY=City\tNOTE=Note\tSCORE=score", "City:Role('1'\n)/score:Role('2'\n)", true},
        {"7.18 and names alike", "AGE=Age\tCITY=AGE\tNOTE=Note\tSCORE=score", "age:Role('1'\n)/Note:Role('2'\n)", true},
    };
    const DictionaryReading without_index = {true, false};
    for (const Row &row : rows) {
        DictionaryBuilder builder;
        builder.Variable(0, "AGE", "Age in years");
        builder.String(20, "CITY", "City");
        builder.String(255, "NOTE", "Notes");
        builder.String(48, "NOTE0", "");
        builder.Variable(0, "SCORE", "");
        builder.TextExtension(13, row.long_names);
        builder.TextExtension(14, std::string("NOTE=00300\0\t", 12));
        if (row.attributes != NULL)
            builder.TextExtension(18, row.attributes);
        Bytes file = builder.File();
        for (size_t length = 0; length <= file.size(); length++) {
            SavDictionary whole, lean;
            ReadDictionaryBytes(file.data(), length, &whole);
            ReadDictionaryBytes(file.data(), length, &lean, &without_index);
            ASSERT_EQ(lean.stop, whole.stop) << row.name << ", length " << length;
            ASSERT_EQ(lean.variables.size(), whole.variables.size()) << row.name << ", length " << length;
            // Whether the index exists is asked of complete walks only, since a cut may come
            // before the record that calls for it.
            if (whole.stop == DICTIONARY_COMPLETE) {
                EXPECT_EQ(!lean.name_index.slots.empty(), row.indexed) << row.name;
            }
            EXPECT_EQ(lean.variable_text, whole.variable_text) << row.name << ", length " << length;
            for (size_t i = 0; i < whole.variables.size(); i++) {
                const DictionaryVariable &w = whole.variables[i], &l = lean.variables[i];
                EXPECT_EQ(l.matching_name, w.matching_name) << row.name << ", length " << length << ", variable " << i;
                EXPECT_EQ(Hex((uint32_t)l.attributes.offset), Hex((uint32_t)w.attributes.offset))
                    << row.name << ", length " << length << ", variable " << i;
                EXPECT_EQ(Hex((uint32_t)l.attributes.length), Hex((uint32_t)w.attributes.length))
                    << row.name << ", length " << length << ", variable " << i;
                // The two readings are compared with each other and not with i, because a variable
                // whose name folds as an earlier one's is not found under its own position.
                const DictionaryVariable *found = FindVariable(&lean, w.matching_name);
                ASSERT_TRUE(found != NULL) << row.name << ", length " << length << ", variable " << i;
                EXPECT_EQ(found->position, FindVariable(&whole, w.matching_name)->position)
                    << row.name << ", length " << length << ", variable " << i;
            }
            EXPECT_TRUE(FindVariable(&lean, "nobody") == NULL) << row.name << ", length " << length;
        }
    }
}

/* PSPP writes a string shown 999 columns wide as the 7.11 words 999, 0: the
   termination scan stops there, the walk goes on to the real end. */
TEST(RecordReader, TheTrueEndBehindAFalseTerminationPattern)
{
    DictionaryBuilder builder;
    builder.Variable(6, "NAME", "");
    builder.Variable(0, "X", "");
    // Two triples, for NAME and X. The words 999 and 0 in the first look exactly like a
    // termination record, whose type is 999.
    builder.Words(11, {1, 999, 0, 3, 8, 1});
    Bytes file = builder.File();
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << dictionary.stop_reason;
    EXPECT_EQ(dictionary.structural_end, builder.Offset() + 8);
    EXPECT_TRUE(dictionary.scan_found);
    // The pattern lies behind the record's four header words and the first data word. Both
    // variable records take 32 bytes, so the extension begins at 176 + 64 = 240 and the scan ends
    // at 240 + 16 + 4 + 8 = 268. The real end is 288, after the 40 bytes of the extension and the
    // 8 of the termination record.
    EXPECT_EQ(dictionary.scan_end, builder.placed[2].offset + 16 + 4 + 8);
    EXPECT_EQ(dictionary.variables[0].display.width, 999);
}

/* A big-endian file, the same dictionary with every word and number swapped, reads as
   its little-endian twin: the same records where they were, the same variables. */
TEST(RecordReader, BigEndianFilesReadAsTheirLittleEndianTwins)
{
    Bytes little = RichDictionary().File();
    Bytes big = SwappedToBigEndian(little);
    // Swapping changes the order of bytes within a number and never their count, so the offsets of
    // both files can be compared one to one.
    ASSERT_EQ(big.size(), little.size());
    SavDictionary a, b;
    ReadDictionaryBytes(little.data(), little.size(), &a);
    ReadDictionaryBytes(big.data(), big.size(), &b);
    ASSERT_EQ(b.stop, DICTIONARY_COMPLETE) << b.stop_reason;
    EXPECT_FALSE(a.facts.big_endian);
    EXPECT_TRUE(b.facts.big_endian);
    // Read without swapping, this 2 would come out as 0x02000000.
    EXPECT_EQ(b.facts.layout_code, 2);
    EXPECT_EQ(b.facts.bias, a.facts.bias);
    EXPECT_EQ(b.facts.case_units, a.facts.case_units);
    EXPECT_EQ(b.facts.compression, a.facts.compression);
    EXPECT_EQ(b.facts.character_code, 65001);
    EXPECT_EQ(b.case_units, a.case_units);
    EXPECT_EQ(b.structural_end, a.structural_end);
    ASSERT_EQ(b.records.size(), a.records.size());
    for (size_t i = 0; i < a.records.size(); i++) {
        EXPECT_EQ(b.records[i].type, a.records[i].type) << "record " << i;
        EXPECT_EQ(b.records[i].subtype, a.records[i].subtype) << "record " << i;
        EXPECT_EQ(Hex((uint32_t)b.records[i].offset), Hex((uint32_t)a.records[i].offset)) << "record " << i;
        EXPECT_EQ(b.records[i].length, a.records[i].length) << "record " << i;
    }
    ASSERT_EQ(b.variables.size(), a.variables.size());
    for (size_t i = 0; i < a.variables.size(); i++) {
        // Here x is the little-endian variable and y its big-endian twin.
        const DictionaryVariable &x = a.variables[i], &y = b.variables[i];
        EXPECT_EQ(y.name, x.name) << "variable " << i;
        EXPECT_EQ(y.width, x.width) << x.name;
        EXPECT_EQ(VariableLabel(&b, &y), VariableLabel(&a, &x)) << x.name;
        EXPECT_EQ(y.print_format.width, x.print_format.width) << x.name;
        EXPECT_EQ(y.missing.values, x.missing.values) << x.name;
        EXPECT_EQ(y.display.width, x.display.width) << x.name;
    }
    ASSERT_EQ(b.value_label_sets.size(), a.value_label_sets.size());
    for (size_t i = 0; i < a.value_label_sets.size(); i++) {
        ASSERT_EQ(b.value_label_sets[i].size(), a.value_label_sets[i].size()) << "set " << i;
        for (size_t k = 0; k < a.value_label_sets[i].size(); k++) {
            EXPECT_EQ(b.value_label_sets[i][k].number, a.value_label_sets[i][k].number) << "set " << i;
            EXPECT_EQ(b.value_label_sets[i][k].label, a.value_label_sets[i][k].label) << "set " << i;
        }
    }
}

TEST(RecordReader, TheFileFormReadsWhatTheBytesFormReads)
{
    Bytes file = RichDictionary().File();
    std::string path = WriteTempFile("record-reader.sav", file);
    SavDictionary from_file, from_bytes;
    // The file form returns 0 when it could read the file and 1 when it could not open it, as the
    // last check shows. How the dictionary itself fared is kept in the structure's stop.
    ASSERT_EQ(ReadDictionaryFile(path.c_str(), &from_file), 0);
    ReadDictionaryBytes(file.data(), file.size(), &from_bytes);
    ASSERT_EQ(from_file.records.size(), from_bytes.records.size());
    for (size_t i = 0; i < from_file.records.size(); i++) {
        EXPECT_EQ(from_file.records[i].offset, from_bytes.records[i].offset);
        EXPECT_EQ(from_file.records[i].crc, from_bytes.records[i].crc) << Hex(from_file.records[i].crc);
    }
    EXPECT_EQ(from_file.variables.size(), from_bytes.variables.size());
    EXPECT_EQ(from_file.scan_end, from_bytes.scan_end);
    SavDictionary missing;
    EXPECT_EQ(ReadDictionaryFile((testing::TempDir() + "record-reader-missing.sav").c_str(), &missing), 1);
}

/* A list of count segments, each told apart by its fields. */
SegmentList Segments(int32_t count)
{
    SegmentList list;
    // The three fields differ between segments and within one, so a swapped or lost segment shows
    // in the text: the third is (200 3 253).
    for (int32_t i = 0; i < count; i++)
        list.push_back(StringSegment{100 * i, i + 1, 255 - i});
    return list;
}

std::string SegmentsText(const SegmentList &list)
{
    std::string text;
    // Three ints take at most 11 characters each, so with brackets, spaces and the final zero a
    // piece needs no more than 38.
    char piece[48];
    for (const StringSegment &segment : list) {
        snprintf(piece, sizeof piece, "(%d %d %d)", segment.first_unit, segment.units, segment.width);
        text += piece;
    }
    return text;
}

/* A variable's segments lie in place while there is one, on the heap beyond: copies,
   moves and assignments between lists held either way keep each list's own. */
TEST(RecordReader, SegmentsStayTheirOwnThroughCopiesAndMoves)
{
    // The counts are chosen around the step from one segment in place to several on the heap. Both
    // directions occur, and so do an empty list, equal sizes and a change between two heap sizes.
    const struct {
        int32_t from, onto;
    } rows[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 3}, {3, 1}, {2, 5}, {5, 2}, {4, 4}};
    for (const auto &row : rows) {
        const std::string from = SegmentsText(Segments(row.from));
        const std::string name = std::to_string(row.from) + " onto " + std::to_string(row.onto);
        SegmentList source = Segments(row.from);
        SegmentList copied = Segments(row.onto);
        copied = source;
        EXPECT_EQ(SegmentsText(copied), from) << name << ", copied";
        // If copy and source shared their room, the added segment or the move to larger room would
        // show in the source.
        copied.push_back(StringSegment{-1, -1, -1});
        EXPECT_EQ(SegmentsText(source), from) << name << ", the source after the copy grew";
        SegmentList constructed(source);
        EXPECT_EQ(SegmentsText(constructed), from) << name << ", a copy made";
        SegmentList moved = Segments(row.onto);
        // The source is not looked at after this, since a list that was moved from promises
        // nothing about its contents.
        moved = std::move(source);
        EXPECT_EQ(SegmentsText(moved), from) << name << ", moved";
        SegmentList taken(std::move(moved));
        EXPECT_EQ(SegmentsText(taken), from) << name << ", taken";
        // An empty list has no last segment, and the index row.from - 1 would wrap round to a huge
        // one.
        if (row.from == 0)
            continue;
        /* Its own last segment again: it lies in the room that growing replaces. */
        taken.push_back(taken[(size_t)row.from - 1]);
        ASSERT_EQ(taken.size(), (size_t)row.from + 1) << name;
        // The expected text is the list's own with its last piece once more. For two segments, (0
        // 1 255)(100 2 254), the last bracket opens at 9, so (100 2 254) is appended. A list that
        // freed its old room before reading the argument would add something else.
        EXPECT_EQ(SegmentsText(taken), from + SegmentsText(Segments(row.from)).substr(from.rfind('('))) << name;
    }
}

}  // namespace
