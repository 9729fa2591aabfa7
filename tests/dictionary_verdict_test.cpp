// The dictionary verdict over small dictionaries made in memory: how variables are
// matched, which properties count, what is a writer's default, and the cap on lines;
// and the definitions' fingerprint beside it, equal exactly where the verdict finds
// nothing to name.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "compare/dictionary_fingerprint.h"
#include "compare/dictionary_verdict.h"
#include "dictionary/record_reader.h"
#include "sav_fixture.h"

namespace {

DictionaryVariable Numeric(const std::string &name)
{
    DictionaryVariable variable = DictionaryVariable();
    variable.name = name;
    variable.short_name = name;
    variable.type = VARIABLE_NUMERIC;
    variable.units = 1;
    variable.print_format = {5, 8, 2};
    variable.write_format = {5, 8, 2};
    return variable;
}

DictionaryVariable String(const std::string &name, int32_t width)
{
    DictionaryVariable variable = Numeric(name);
    variable.type = VARIABLE_STRING;
    variable.width = width;
    variable.print_format = {1, width, 0};
    variable.write_format = {1, width, 0};
    return variable;
}

/* A complete dictionary of the variables, placed one after the other in the case. */
SavDictionary Dictionary(std::vector<DictionaryVariable> variables)
{
    SavDictionary dictionary = SavDictionary();
    dictionary.facts.product_name = "@(#) SPSS DATA FILE TEST WRITER";
    dictionary.facts.has_machine_integer = true;
    dictionary.facts.release[0] = 1;
    dictionary.facts.character_code = 65001;
    dictionary.facts.encoding = "UTF-8";
    int32_t unit = 0;
    for (size_t i = 0; i < variables.size(); i++) {
        variables[i].position = (int32_t)i;
        variables[i].first_unit = unit;
        unit += variables[i].units;
    }
    dictionary.variables = variables;
    dictionary.case_units = unit;
    dictionary.stop = DICTIONARY_COMPLETE;
    return dictionary;
}

/* The variable's label or its attributes as 7.18 states them: a span of the text the
   dictionary keeps, as the record reader gives them. */
TextSpan KeptText(SavDictionary *dictionary, const std::string &text)
{
    TextSpan span = {dictionary->variable_text.size(), text.size()};
    dictionary->variable_text += text;
    return span;
}

void StateLabel(SavDictionary *dictionary, size_t variable, const std::string &text)
{
    dictionary->variables[variable].label = KeptText(dictionary, text);
}

void StateAttributes(SavDictionary *dictionary, size_t variable, const std::string &text)
{
    dictionary->variables[variable].attributes = KeptText(dictionary, text);
}

/* A value label set of the variable's own, in the dictionary's tables. */
void StateLabelSet(SavDictionary *dictionary, size_t variable, const std::vector<ValueLabel> &labels)
{
    dictionary->variables[variable].label_sets = {dictionary->variable_label_sets.size(), 1};
    dictionary->variable_label_sets.push_back((int32_t)dictionary->value_label_sets.size());
    dictionary->value_label_sets.push_back(labels);
}

SavDictionary Base()
{
    return Dictionary({Numeric("id"), String("name", 8), Numeric("score"), Numeric("age")});
}

std::string Lines(const DictionaryVerdict &verdict)
{
    std::string text;
    for (const std::string &line : verdict.differences)
        text += line + "\n";
    return text;
}

struct VerdictRow {
    const char *name;
    void (*change)(SavDictionary *b);
    const char *differences;   /* the lines, each ended by \n */
};

void NoChange(SavDictionary *) {}
void Added(SavDictionary *b) { *b = Dictionary({Numeric("id"), String("name", 8), Numeric("score"), Numeric("age"), Numeric("extra")}); }
void Removed(SavDictionary *b) { *b = Dictionary({Numeric("id"), Numeric("score"), Numeric("age")}); }
void Renamed(SavDictionary *b) { *b = Dictionary({Numeric("id"), String("surname", 8), Numeric("score"), Numeric("age")}); }
/* Another name at the same place, but another width: not the same variable renamed. */
void Replaced(SavDictionary *b) { *b = Dictionary({Numeric("id"), String("surname", 16), Numeric("score"), Numeric("age")}); }
void Moved(SavDictionary *b) { *b = Dictionary({Numeric("id"), Numeric("score"), Numeric("age"), String("name", 8)}); }
void OtherCase(SavDictionary *b) { *b = Dictionary({Numeric("ID"), String("Name", 8), Numeric("SCORE"), Numeric("age")}); }
void Widened(SavDictionary *b) { b->variables[1].width = 10; }
void Labelled(SavDictionary *b) { StateLabel(b, 2, "Test score"); }
void NewFormat(SavDictionary *b) { b->variables[2].print_format = {5, 8, 0}; }
void NewMissing(SavDictionary *b)
{
    b->variables[2].missing.code = 1;
    b->variables[2].missing.values = {-1};
}
void NewValueLabel(SavDictionary *b)
{
    StateLabelSet(b, 2, {{1, "", "low"}});
}
/* Numbers as a person writes them, never 1e+01. */
void PlainNumbers(SavDictionary *b)
{
    b->variables[2].missing.code = 2;
    b->variables[2].missing.values = {10, 0.25};
    StateLabelSet(b, 2, {{100, "", "top"}});
}
void Weighted(SavDictionary *b) { b->facts.weight_index = 4; }
void FileLabel(SavDictionary *b) { b->facts.file_label = "Survey"; }
void Document(SavDictionary *b) { b->facts.documents = {"added"}; }
void Encoding(SavDictionary *b) { b->facts.encoding = "windows-1252"; }
void UndecodedEncoding(SavDictionary *b) { b->facts.encoding = "EBCDIC-US"; }
void Attribute(SavDictionary *b) { StateAttributes(b, 0, "Question('How old?'\n)"); }

void NewMeasure(SavDictionary *b) { b->variables[3].display.measure = 2; }
void NewAlignment(SavDictionary *b) { b->variables[3].display.alignment = 0; }
void NewDisplayWidth(SavDictionary *b) { b->variables[3].display.width = 12; }
void NewMeasureAndAlignment(SavDictionary *b) { b->variables[3].display = {true, 1, 8, 2}; }
void NewValueLabelText(SavDictionary *b) { b->value_label_sets[0][0].label = "lowest"; }
void NewMissingRange(SavDictionary *b)
{
    b->variables[2].missing.code = -2;
    b->variables[2].missing.has_range = true;
    b->variables[2].missing.range_low = 0;
    b->variables[2].missing.range_high = 9;
    b->variables[2].missing.values.clear();
}
void NewWriteFormat(SavDictionary *b) { b->variables[0].write_format = {5, 10, 2}; }
void NewRole(SavDictionary *b) { StateAttributes(b, 0, "$@Role('1'\n)"); }
void NewDocumentLine(SavDictionary *b) { b->facts.documents[0] = "changed"; }
void FileAttribute(SavDictionary *b) { b->facts.attributes.push_back({"Wave", {"2"}}); }
void MultipleResponse(SavDictionary *b) { b->facts.multiple_response = "$set=C 1 x id score"; }

/* The verdict on a against a copy of it after change; *b receives the copy. */
DictionaryVerdict VerdictAfter(const SavDictionary &a, void (*change)(SavDictionary *b), SavDictionary *b)
{
    *b = a;
    change(b);
    DictionaryVerdict verdict;
    CompareDictionaries(&a, b, &verdict);
    return verdict;
}

uint32_t Fingerprint(const SavDictionary &dictionary)
{
    uint32_t checksum = 0;
    EXPECT_TRUE(FingerprintDefinitions(&dictionary, &checksum));
    return checksum;
}

TEST(DictionaryVerdict, EachChangeIsNamedWithBothValues)
{
    const VerdictRow rows[] = {
        {"nothing", NoChange, ""},
        {"a variable added", Added, "variable added: extra (position 5, numeric)\n"},
        {"a variable removed", Removed, "variable removed: name (position 2, string 8)\n"},
        {"a variable renamed", Renamed, "variable renamed: name -> surname (position 2)\n"},
        {"another variable in its place", Replaced,
         "variable removed: name (position 2, string 8)\nvariable added: surname (position 2, string 16)\n"},
        {"a variable moved", Moved, "variable moved: name (position 2 -> 4)\n"},
        {"names in other capitals", OtherCase, ""},
        {"a string widened", Widened, "name: type string 8 / string 10\n"},
        {"a label given", Labelled, "score: label \"\" / \"Test score\"\n"},
        {"a print format", NewFormat, "score: print format F8.2 / F8.0\n"},
        {"a missing value", NewMissing, "score: missing values none / -1\n"},
        {"a value label", NewValueLabel, "score: value label 1: none / \"low\"\n"},
        {"numbers in plain notation", PlainNumbers,
         "score: missing values none / 10, 0.25\nscore: value label 100: none / \"top\"\n"},
        {"a weight", Weighted, "file: weight none / age\n"},
        {"a file label", FileLabel, "file: label \"\" / \"Survey\"\n"},
        {"a document", Document, "file: documents 0 lines / 1 line\n"},
        {"an encoding that doesn't decode", UndecodedEncoding, "encoding: UTF-8 / EBCDIC-US\n"},
        {"an attribute", Attribute, "id: attribute Question: none / \"How old?\"\n"},
    };
    SavDictionary a = Base();
    for (const VerdictRow &row : rows) {
        SavDictionary b;
        DictionaryVerdict verdict = VerdictAfter(a, row.change, &b);
        EXPECT_EQ(Lines(verdict), row.differences) << row.name;
        EXPECT_EQ(verdict.content_equal, std::string(row.differences).empty()) << row.name;
        EXPECT_FALSE(verdict.writer_differs) << row.name;
        EXPECT_EQ(Fingerprint(a) == Fingerprint(b), std::string(row.differences).empty())
            << row.name << ": " << Hex(Fingerprint(a)) << " / " << Hex(Fingerprint(b));
    }
}

/* A dictionary that states every property the rows below change, so that each changes one. */
SavDictionary Stated()
{
    SavDictionary a = Base();
    a.variables[3].display = {true, 3, 8, 1};
    StateLabelSet(&a, 2, {{1, "", "low"}});
    a.variables[2].missing.code = 1;
    a.variables[2].missing.values = {-1};
    a.facts.documents = {"first"};
    return a;
}

TEST(DictionaryVerdict, EachStatedPropertyChangedIsNamed)
{
    const VerdictRow rows[] = {
        {"a measure", NewMeasure, "age: measure scale / ordinal\n"},
        {"an alignment", NewAlignment, "age: alignment right / left\n"},
        {"a display width", NewDisplayWidth, "age: display width 8 / 12\n"},
        {"a measure and an alignment", NewMeasureAndAlignment, "age: measure scale / nominal\nage: alignment right / centre\n"},
        {"a value label's text", NewValueLabelText, "score: value label 1: \"low\" / \"lowest\"\n"},
        {"a range of missing values", NewMissingRange, "score: missing values -1 / 0 thru 9\n"},
        {"a write format", NewWriteFormat, "id: write format F8.2 / F10.2\n"},
        {"a role other than input", NewRole, "id: attribute $@Role: none / \"1\"\n"},
        {"a document's line", NewDocumentLine, "file: documents, line 1: \"first\" / \"changed\"\n"},
        {"a file attribute", FileAttribute, "file: attribute Wave: none / \"2\"\n"},
        {"multiple response sets", MultipleResponse, "file: multiple response sets differ\n"},
    };
    SavDictionary a = Stated();
    for (const VerdictRow &row : rows) {
        SavDictionary b;
        DictionaryVerdict verdict = VerdictAfter(a, row.change, &b);
        EXPECT_EQ(Lines(verdict), row.differences) << row.name;
        EXPECT_NE(Fingerprint(a), Fingerprint(b)) << row.name << ": " << Hex(Fingerprint(a));
    }
}

/* What one writer states at its default and another leaves out. */
void RoleInput(SavDictionary *b) { StateAttributes(b, 0, "$@Role('0'\n)"); }
void NoEncodingRecord(SavDictionary *b) { b->facts.encoding = ""; }
void UnknownMeasure(SavDictionary *b)
{
    b->variables[3].display = {true, 0, 8, 1};
}
void NewWriter(SavDictionary *b)
{
    b->facts.product_name = "@(#) SPSS DATA FILE ANOTHER WRITER";
    b->facts.release[0] = 2;
    b->facts.product_info = "re-saved";
}

void NoDisplay(SavDictionary *b) { b->variables[3].display.present = false; }
void NoDisplayWidth(SavDictionary *b) { b->variables[3].display.width = -1; }

/* The fingerprint can't follow the verdict where a file leaves a display parameter
   unstated: the verdict matches that with any stated value, and such matches don't
   carry over (unknown matches both nominal and scale). An unknown measure counts as
   nominal, as PSPP reads it; what is left out is a value of its own. */
TEST(DictionaryVerdict, DefaultsAndTheWriterAreNoDifference)
{
    const struct {
        const char *name;
        void (*change)(SavDictionary *b);
        bool same_fingerprint;
    } rows[] = {
        {"a role of input", RoleInput, true},
        {"no encoding record beside code page 65001", NoEncodingRecord, true},
        {"another encoding, the texts decoding the same", Encoding, true},
        {"a measure of unknown beside nominal", UnknownMeasure, true},
        {"another writer and release", NewWriter, true},
        {"a measure of unknown beside scale", UnknownMeasure, false},
        {"no display parameters", NoDisplay, false},
        {"no display width", NoDisplayWidth, false},
    };
    SavDictionary nominal = Base();
    nominal.variables[3].display = {true, 1, 8, 1};
    SavDictionary a = Base();
    a.variables[3].display = {true, 3, 8, 1};
    for (const auto &row : rows) {
        const SavDictionary &base = row.same_fingerprint ? nominal : a;
        SavDictionary b;
        DictionaryVerdict verdict = VerdictAfter(base, row.change, &b);
        EXPECT_EQ(Lines(verdict), "") << row.name;
        EXPECT_TRUE(verdict.content_equal) << row.name;
        EXPECT_EQ(Fingerprint(base) == Fingerprint(b), row.same_fingerprint)
            << row.name << ": " << Hex(Fingerprint(base)) << " / " << Hex(Fingerprint(b));
    }
    SavDictionary b = a;
    NewWriter(&b);
    DictionaryVerdict verdict;
    CompareDictionaries(&a, &b, &verdict);
    EXPECT_TRUE(verdict.writer_differs);
    std::string text;
    AppendDictionaryVerdict(&a, &b, &verdict, "\r\n", &text);
    EXPECT_EQ(text,
              "definitions equal: only the writer's identification differs, \"@(#) SPSS DATA FILE TEST WRITER\" "
              "(release 1.0.0) / \"@(#) SPSS DATA FILE ANOTHER WRITER\" (release 2.0.0, \"re-saved\")\r\n");
}

/* Every line is valid UTF-8: the header's product name and a name of an encoding that
   doesn't decode, texts of no stated encoding, show a byte that is no UTF-8 as \xHH. */
TEST(DictionaryVerdict, BytesOfNoEncodingAreWrittenInHexadecimal)
{
    SavDictionary a = Base(), b = Base();
    b.facts.product_name = "@(#) SPSS DATA FILE \xFF WRITER";
    b.facts.encoding = "EBCDIC-\xC1";
    DictionaryVerdict verdict;
    CompareDictionaries(&a, &b, &verdict);
    std::string text;
    AppendDictionaryVerdict(&a, &b, &verdict, "\n", &text);
    EXPECT_EQ(text,
              "definitions differ: 1 difference\n  encoding: UTF-8 / EBCDIC-\\xC1\n"
              "writer: \"@(#) SPSS DATA FILE TEST WRITER\" (release 1.0.0) / \"@(#) SPSS DATA FILE \\xFF WRITER\" "
              "(release 1.0.0)\n");
}

/* Texts in two encodings compare as the characters they stand for. */
TEST(DictionaryVerdict, TextsCompareDecoded)
{
    SavDictionary a = Base(), b = Base();
    StateLabel(&a, 0, "Num\xC3\xA9ro");
    StateLabel(&b, 0, "Num\xE9ro");
    b.facts.encoding = "windows-1252";
    b.facts.character_code = 1252;
    DictionaryVerdict verdict;
    CompareDictionaries(&a, &b, &verdict);
    EXPECT_EQ(Lines(verdict), "");
    StateLabel(&b, 0, "Num\x80ro");   /* the euro sign in windows-1252 */
    CompareDictionaries(&a, &b, &verdict);
    EXPECT_EQ(Lines(verdict), "id: label \"Num\xC3\xA9ro\" / \"Num\xE2\x82\xACro\"\n");
}

TEST(DictionaryVerdict, ManyDifferencesAreCappedWithTheCountLeftOut)
{
    std::vector<DictionaryVariable> many;
    for (int i = 0; i < 100; i++)
        many.push_back(Numeric("v" + std::to_string(i)));
    SavDictionary a = Dictionary(many);
    SavDictionary b = Dictionary(many);
    for (size_t i = 0; i < b.variables.size(); i++)
        StateLabel(&b, i, "new");
    DictionaryVerdict verdict;
    CompareDictionaries(&a, &b, &verdict);
    ASSERT_EQ(verdict.differences.size(), 100u);
    std::string text;
    AppendDictionaryVerdict(&a, &b, &verdict, "\n", &text);
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 1u + VERDICT_LINE_CAP + 1u);
    EXPECT_EQ(text.compare(0, 33, "definitions differ: 100 differenc"), 0) << text;
    EXPECT_NE(text.find("\n  ... and 60 more\n"), std::string::npos) << text;
}

/* Of two variables that share a name, each is matched in turn, in order. */
TEST(DictionaryVerdict, ANameHeldTwiceIsMatchedInOrder)
{
    SavDictionary a = Dictionary({Numeric("x"), Numeric("x"), Numeric("y")});
    SavDictionary b = Dictionary({Numeric("x"), Numeric("y"), Numeric("x")});
    StateLabel(&b, 2, "second");
    DictionaryVerdict verdict;
    CompareDictionaries(&a, &b, &verdict);
    /* Either move tells the same story; the second x is the one that left the order. */
    EXPECT_EQ(Lines(verdict), "variable moved: x (position 2 -> 3)\nx: label \"\" / \"second\"\n");
}

/* A file of numeric variables of these names, read as the tool reads it. */
SavDictionary Walked(const std::vector<std::string> &names)
{
    SavFixture fixture;
    for (const std::string &name : names) {
        SavVariableRecord record;
        record.name = name;
        fixture.records.push_back(record);
    }
    Bytes file = BuildSav(fixture);
    SavDictionary dictionary;
    ReadDictionaryBytes(file.data(), file.size(), &dictionary);
    return dictionary;
}

/* Read dictionaries are matched through the walk's index of names, each tried at its
   own position first: the same pairs as a look through every name finds, which a
   dictionary put together by hand, without an index, gets. */
TEST(DictionaryVerdict, TheIndexOfNamesMatchesAsALookThroughThem)
{
    struct Row {
        const char *name;
        std::vector<std::string> a, b;
        const char *differences;
    } rows[] = {
        {"the same", {"id", "x", "y"}, {"id", "x", "y"}, ""},
        {"other capitals", {"ID", "X"}, {"id", "x"}, ""},
        {"moved", {"id", "name", "score"}, {"id", "score", "name"}, "variable moved: name (position 2 -> 3)\n"},
        {"swapped", {"a", "b"}, {"b", "a"}, "variable moved: a (position 1 -> 2)\n"},
        {"renamed", {"id", "a"}, {"id", "b"}, "variable renamed: a -> b (position 2)\n"},
        {"held twice in A", {"x", "x", "y"}, {"x", "y"}, "variable removed: x (position 2, numeric)\n"},
        {"held twice in B", {"x", "y"}, {"x", "y", "x"}, "variable added: x (position 3, numeric)\n"},
    };
    for (const Row &row : rows) {
        SavDictionary a = Walked(row.a), b = Walked(row.b);
        ASSERT_EQ(b.stop, DICTIONARY_COMPLETE) << row.name << ": " << b.stop_reason;
        ASSERT_FALSE(b.name_index.slots.empty()) << row.name;
        DictionaryVerdict verdict;
        CompareDictionaries(&a, &b, &verdict);
        EXPECT_EQ(Lines(verdict), row.differences) << row.name << ", indexed";
        a.name_index = NameIndex();
        b.name_index = NameIndex();
        CompareDictionaries(&a, &b, &verdict);
        EXPECT_EQ(Lines(verdict), row.differences) << row.name << ", looked through";
    }
}

TEST(DictionaryVerdict, ADictionaryReadInPartIsNotContentEqual)
{
    SavDictionary a = Base(), b = Base();
    b.stop = DICTIONARY_PAST_END;
    b.stop_offset = 300;
    b.stop_reason = "variable record at offset 0000012C runs past the end of the file";
    DictionaryVerdict verdict;
    CompareDictionaries(&a, &b, &verdict);
    EXPECT_FALSE(verdict.readable);
    EXPECT_FALSE(verdict.content_equal);
    std::string text;
    AppendDictionaryVerdict(&a, &b, &verdict, "\n", &text);
    EXPECT_EQ(text, "dictionary of B read up to offset 0000012C only: variable record at offset 0000012C runs past "
                    "the end of the file\n");
}

/* The canonical form written out by hand for one variable: a manifest's fingerprints stay
   comparable only while this form stays as it is. */
TEST(DictionaryFingerprint, IsTheCrcOfTheCanonicalForm)
{
    SavDictionary dictionary = Dictionary({Numeric("id")});
    const unsigned char form[] = {
        'V', 2, 0, 0, 0, 'i', 'd',                            /* the name folded */
        7, 0, 0, 0, 'n', 'u', 'm', 'e', 'r', 'i', 'c',        /* type and width */
        0, 0, 0, 0,                                           /* no label */
        4, 0, 0, 0, 'n', 'o', 'n', 'e',                       /* missing values */
        4, 0, 0, 0, 'F', '8', '.', '2',                       /* print format */
        4, 0, 0, 0, 'F', '8', '.', '2',                       /* write format */
        0, 0, 0, 0,                                           /* no value labels */
        '-',                                                  /* no display parameters */
        0, 0, 0, 0,                                           /* no attributes */
        'F', 0, 0, 0, 0,                                      /* no file label */
        0, 0, 0, 0,                                           /* no documents */
        0, 0, 0, 0,                                           /* an encoding that decodes: no name */
        4, 0, 0, 0, 'n', 'o', 'n', 'e',                       /* no weight */
        0, 0, 0, 0,                                           /* no file attributes */
        0, 0, 0, 0, 0, 0, 0, 0,                               /* no sets */
    };
    uint32_t checksum = 0;
    ASSERT_TRUE(FingerprintDefinitions(&dictionary, &checksum));
    EXPECT_EQ(Hex(checksum), Hex((uint32_t)crc32(0, form, sizeof form)));
    EXPECT_STREQ(kDefinitionsChecksumName, "CRC-32");
    dictionary.stop = DICTIONARY_PAST_END;
    EXPECT_FALSE(FingerprintDefinitions(&dictionary, &checksum));
}

/* The canonical form of a numeric variable named by one letter, F8.2, with no label,
   missing values or display parameters: its value labels' and attributes' forms given. */
Bytes NumericForm(char name, const Bytes &labels, const Bytes &attributes)
{
    Bytes form = {'V', 1, 0, 0, 0, (unsigned char)name, 7, 0, 0, 0, 'n', 'u', 'm', 'e', 'r', 'i', 'c', 0, 0, 0, 0,
                  4, 0, 0, 0, 'n', 'o', 'n', 'e', 4, 0, 0, 0, 'F', '8', '.', '2', 4, 0, 0, 0, 'F', '8', '.', '2'};
    form.insert(form.end(), labels.begin(), labels.end());
    form.push_back('-');
    form.insert(form.end(), attributes.begin(), attributes.end());
    return form;
}

/* Variables that share a set of labels or a role have their forms made once; each
   variable's form is still its own, whatever the variables before it were. */
TEST(DictionaryFingerprint, EachVariableHasItsOwnFormWhateverCameBefore)
{
    const Bytes none = {0, 0, 0, 0};
    const Bytes low = {1, 0, 0, 0, 1, 0, 0, 0, '1', 5, 0, 0, 0, '"', 'l', 'o', 'w', '"'};
    const Bytes top = {1, 0, 0, 0, 3, 0, 0, 0, '1', '0', '0', 5, 0, 0, 0, '"', 't', 'o', 'p', '"'};
    const Bytes role = {1, 0, 0, 0, 6, 0, 0, 0, '$', '@', 'R', 'o', 'l', 'e', 3, 0, 0, 0, '"', '1', '"'};
    const Bytes facts = {'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'n', 'o', 'n', 'e',
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Row {
        const char *kinds;   /* per variable: - nothing, L the set "low", T "top", R a role, 0 the input role */
    } rows[] = {{"L-"}, {"-L"}, {"LL-L"}, {"LTL-T"}, {"R-R"}, {"0R-"}, {"LR-0"}};
    for (const Row &row : rows) {
        std::vector<DictionaryVariable> variables;
        for (size_t i = 0; row.kinds[i] != 0; i++)
            variables.push_back(Numeric(std::string(1, (char)('a' + i))));
        SavDictionary dictionary = Dictionary(variables);
        dictionary.value_label_sets = {{{1, "", "low"}}, {{100, "", "top"}}};
        Bytes form;
        for (size_t i = 0; row.kinds[i] != 0; i++) {
            char kind = row.kinds[i];
            DictionaryVariable &variable = dictionary.variables[i];
            if (kind == 'L' || kind == 'T') {
                variable.label_sets = {dictionary.variable_label_sets.size(), 1};
                dictionary.variable_label_sets.push_back(kind == 'L' ? 0 : 1);
            }
            if (kind == 'R' || kind == '0')
                StateAttributes(&dictionary, i, kind == 'R' ? "$@Role('1'\n)" : "$@Role('0'\n)");
            Bytes own = NumericForm((char)('a' + i), kind == 'L' ? low : kind == 'T' ? top : none,
                                    kind == 'R' ? role : none);
            form.insert(form.end(), own.begin(), own.end());
        }
        form.insert(form.end(), facts.begin(), facts.end());
        EXPECT_EQ(Hex(Fingerprint(dictionary)), Hex((uint32_t)crc32(0, form.data(), (uInt)form.size()))) << row.kinds;
    }
}

/* One property of variable v changed from what its neighbours have. */
void LabelOf(SavDictionary *d, size_t v) { StateLabel(d, v, "Own label"); }
void MissingOf(SavDictionary *d, size_t v)
{
    d->variables[v].missing.code = 1;
    d->variables[v].missing.values = {9};
}
void RangeOf(SavDictionary *d, size_t v)
{
    d->variables[v].missing.code = -2;
    d->variables[v].missing.has_range = true;
    d->variables[v].missing.range_high = 5;
}
void PrintFormatOf(SavDictionary *d, size_t v) { d->variables[v].print_format = {5, 8, 0}; }
void WriteFormatOf(SavDictionary *d, size_t v) { d->variables[v].write_format = {5, 10, 2}; }
void LabelSetOf(SavDictionary *d, size_t v)
{
    d->variables[v].label_sets = {d->variable_label_sets.size(), 1};
    d->variable_label_sets.push_back(0);
}
void MeasureOf(SavDictionary *d, size_t v) { d->variables[v].display.measure = 3; }
void RoleOf(SavDictionary *d, size_t v) { StateAttributes(d, v, "$@Role('1'\n)"); }
void TypeOf(SavDictionary *d, size_t v)
{
    d->variables[v].type = VARIABLE_STRING;
    d->variables[v].width = 8;
}

/* Neighbours that differ in nothing but their names share the rest of their forms: a
   variable that differs from the one before it in any one property, or is again like
   the ones before that, still has a form of its own. Of three variables alike, each
   set of them changed gives a dictionary that the verdict tells from every other, and
   so must the fingerprint. */
TEST(DictionaryFingerprint, ANeighbourDifferingInOnePropertyHasItsOwnForm)
{
    const struct {
        const char *name;
        void (*change)(SavDictionary *d, size_t v);
    } rows[] = {
        {"label", LabelOf},          {"missing value", MissingOf},     {"missing range", RangeOf},
        {"print format", PrintFormatOf}, {"write format", WriteFormatOf}, {"value label set", LabelSetOf},
        {"measure", MeasureOf},      {"role", RoleOf},                 {"type and width", TypeOf},
    };
    enum { VARIABLES = 3, SETS = 1 << VARIABLES };
    for (const auto &row : rows) {
        SavDictionary changed[SETS];
        uint32_t fingerprints[SETS];
        for (unsigned set = 0; set < SETS; set++) {
            changed[set] = Dictionary({Numeric("a"), Numeric("b"), Numeric("c")});
            changed[set].value_label_sets = {{{1, "", "low"}}};
            for (size_t v = 0; v < VARIABLES; v++) {
                changed[set].variables[v].display = {true, 1, 8, 1};
                if (set & (1u << v))
                    row.change(&changed[set], v);
            }
            fingerprints[set] = Fingerprint(changed[set]);
        }
        for (unsigned x = 0; x < SETS; x++) {
            for (unsigned y = x + 1; y < SETS; y++) {
                DictionaryVerdict verdict;
                CompareDictionaries(&changed[x], &changed[y], &verdict);
                ASSERT_FALSE(verdict.content_equal) << row.name << ", changed " << x << " / " << y;
                EXPECT_NE(fingerprints[x], fingerprints[y])
                    << row.name << ", changed " << x << " / " << y << ": " << Hex(fingerprints[x]);
            }
        }
    }
}

}  // namespace
