// The compare by key of two deliveries PSPP wrote (keyed.sps): the lines it prints, and
// the cases and values it finds different held against PSPP's own merge of the two by id.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "csv_cells.h"

namespace {

// Runs the tool's --compare with --key on keyed_a.sav against the second delivery in two stored
// forms, and checks output and exit status together. The first test holds the printed text line
// for line, the second holds the full CSV of differences and the unmatched ids against a merge
// read from keyed_merge.csv, and the third reads the JSON form. By id the deliveries differ in
// four values, at ids 17, 500, 700 and 900, and these numbers recur in more than one test, so new
// data files mean edits in several places.
const std::string kDir = MORVANIK_VALUES_DIR "/";
const int kToolSeconds = 60;

/* The values verdict: from "cases" on, or the line that says why there is none. */
std::string ValuesPart(const std::string &out)
{
    // The search for "cases " comes first because a report that has this line has its "values
    // differ" line further down; starting there would lose the counts and the unmatched keys. The
    // newline in the pattern ties the match to a line start, and at + 1 drops it again.
    size_t at = out.find("\ncases ");
    if (at == std::string::npos)
        at = out.find("\nvalues ");
    // With neither line found, the whole output comes back after "(none)", so the failed check
    // shows what the tool did print.
    return at == std::string::npos ? "(none)\n" + out : out.substr(at + 1);
}

// The counts add up: 2998 matched and 2 only in A make 3000 cases, 2998 and 3 only in B make 3001.
// The three rows keyed on id share this text, since a tolerance changes which values differ but
// not which cases match.
const char kMatched[] =
    "cases       3000 / 3001\n"
    "matched     2998 cases by id\n"
    "only in A   2 cases: id 1043; 2210\n"
    "only in B   3 cases: id 5003; 5002; 5001\n";

// Keyed on region and name, case 700 finds no partner, because its region is 1 in A and 2 in B. It
// joins both unmatched lists, which leaves 2997 matched (2997 + 3 = 3000, 2997 + 4 = 3001), and
// region is no longer among the differing variables.
TEST(KeyedInterop, TheLinesOfAResortedDeliveryWithCasesDroppedAndAdded)
{
    struct Row {
        // Keep --key and its value first: options[1] names the row in the failure messages.
        std::vector<std::string> options;
        const char *b;
        // The scores of id 17 lie about 0.25 apart, so a tolerance of 0.3 drops them. With
        // score=0,0.9 the limit there is 0.9 * 2.375 = 2.1375, which covers them too, while id 900
        // has 0.9 * 99 = 89.1 against 95.625 and stays. The dates of id 500 are exactly 86400
        // apart and count as equal at 86400, as the limit is inclusive.
        std::string values;
    } rows[] = {
        {{"--key", "id"}, "keyed_b.zsav",
         std::string(kMatched) +
             "values differ in 4 of 2998 matched cases; stored bytecode-compressed / zlib-compressed\n"
             "  region      1 case, largest difference 1 at id 700\n"
             "  score       2 cases, largest difference 95.625 at id 900\n"
             "  idate       1 case, largest difference 86400 at id 500\n"
             "variables   6 compared, 3 equal, 3 unequal\n"
             "id 17, score: 2.13 / 2.38\n"
             "id 500, idate: 25-MAY-2020 / 26-MAY-2020\n"
             "id 700, region: 1 \"North\" / 2 \"South\"\n"
             "id 900, score: 3.38 / 99.00 (missing)\n"},
        {{"--key", "ID", "--tolerance", "0.3", "--max-differences", "1"}, "keyed_b.sav",
         std::string(kMatched) +
             "tolerance   |A - B| <= 0.3\n"
             "values differ in 3 of 2998 matched cases; stored bytecode-compressed\n"
             "  region      1 case, largest difference 1 at id 700\n"
             "  score       1 case, largest difference 95.625 at id 900\n"
             "  idate       1 case, largest difference 86400 at id 500\n"
             "variables   6 compared, 3 equal, 3 unequal\n"
             "id 500, idate: 25-MAY-2020 / 26-MAY-2020\n"
             "(2 more differing values not shown)\n"},
        {{"--key", "id", "--tolerance", "score=0,0.9", "--tolerance", "idate=86400"}, "keyed_b.sav",
         std::string(kMatched) +
             "tolerance   |A - B| <= 0; score 0 + 0.9 * |B|; idate 86400\n"
             "values differ in 2 of 2998 matched cases; stored bytecode-compressed\n"
             "  region      1 case, largest difference 1 at id 700\n"
             "  score       1 case, largest difference 95.625 at id 900\n"
             "variables   6 compared, 4 equal, 2 unequal\n"
             "id 700, region: 1 \"North\" / 2 \"South\"\n"
             "id 900, score: 3.38 / 99.00 (missing)\n"},
        {{"--key", "region,name"}, "keyed_b.sav",
         "cases       3000 / 3001\n"
         "matched     2997 cases by region, name\n"
         "only in A   3 cases: region, name 1, \"n00700\"; 4, \"n01043\"; 3, \"n02210\"\n"
         "only in B   4 cases: region, name 2, \"n00700\"; 3, \"\"; 2, \"\"; 1, \"\"\n"
         "values differ in 3 of 2997 matched cases; stored bytecode-compressed\n"
         "  score       2 cases, largest difference 95.625 at region, name 1, \"n00900\"\n"
         "  idate       1 case, largest difference 86400 at region, name 1, \"n00500\"\n"
         "variables   6 compared, 4 equal, 2 unequal\n"
         "region, name 2, \"n00017\", score: 2.13 / 2.38\n"
         "region, name 1, \"n00500\", idate: 25-MAY-2020 / 26-MAY-2020\n"
         "region, name 1, \"n00900\", score: 3.38 / 99.00 (missing)\n"},
        {{"--key", "nothere"}, "keyed_b.sav", "values not compared: --key names nothere, which A doesn't hold\n"},
    };
    for (const Row &row : rows) {
        std::vector<std::string> arguments = {"--compare", kDir + "keyed_a.sav", kDir + row.b};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        ProcessRun run = RunMorvanikCli(arguments, kToolSeconds);
        EXPECT_EQ(ValuesPart(run.out), row.values) << row.options[1] << " " << row.b;
        // An expected text that starts with "values" has no cases line: the key was refused and
        // the status is 2. A comparison that ran and found differences ends with 1.
        EXPECT_EQ(run.status, row.values.compare(0, 6, "values") == 0 ? 2 : 1) << row.options[1];
    }
}

/* PSPP's merge: each id with whether A and B hold it and, for an id both hold, which of
   the variables differ. */
struct Merge {
    // Index 0 is for ids only A holds, index 1 for those only B holds.
    std::set<std::string> only[2];
    std::set<std::pair<std::string, std::string>> differing;
};

// Reads the columns by position: id, held by A, held by B, then one flag for each variable. An
// empty table gives an empty Merge, which the caller's size checks turn into a failure.
Merge PsppMerge()
{
    Merge merge;
    std::vector<std::vector<std::string>> rows = CsvFileRows(kDir + "keyed_merge.csv");
    if (rows.empty())
        return merge;
    const std::vector<std::string> &header = rows[0];
    for (size_t r = 1; r < rows.size(); r++) {
        const std::vector<std::string> &row = rows[r];
        if (row.size() != header.size())
            continue;
        bool in_a = row[1] == "1", in_b = row[2] == "1";
        // An id on one side only has no pair of values, so its variable flags are not read.
        if (in_a != in_b) {
            merge.only[in_a ? 0 : 1].insert(row[0]);
            continue;
        }
        // The header names here carry two characters before the variable's name; substr(2) cuts
        // them so that the pair equals the one built from the tool's CSV.
        for (size_t c = 3; c < row.size(); c++)
            if (row[c] == "1")
                merge.differing.insert({row[0], header[c].substr(2)});
    }
    return merge;
}

TEST(KeyedInterop, TheCasesAndValuesThatDifferAreThoseOfPsppsMergeById)
{
    Merge merge = PsppMerge();
    ASSERT_EQ(merge.only[0].size(), 2u);
    ASSERT_EQ(merge.only[1].size(), 3u);
    for (const char *b : {"keyed_b.sav", "keyed_b.zsav"}) {
        std::string differences = MakeFreshDirectory(std::string("keyed-") + b) + "/differences.csv";
        ProcessRun run = RunMorvanikCli(
            {"--compare", kDir + "keyed_a.sav", kDir + b, "--key", "id", "--differences", differences}, kToolSeconds);
        EXPECT_EQ(run.status, 1) << b << "\n" << run.err;
        std::set<std::pair<std::string, std::string>> found;
        std::vector<std::vector<std::string>> rows = CsvFileRows(differences);
        ASSERT_FALSE(rows.empty()) << b;
        EXPECT_EQ(rows[0], (std::vector<std::string>{"case_a", "case_b", "key", "variable", "a", "b", "a_raw", "b_raw"}));
        for (size_t r = 1; r < rows.size(); r++)
            found.insert({rows[r][2], rows[r][3]});
        EXPECT_EQ(found, merge.differing) << b;
        for (int i = 0; i < 2; i++) {
            // The count is part of the text searched for, so a wrong count fails here before any
            // id is compared.
            std::string line = std::string("only in ") + (i == 0 ? "A" : "B") + "   " +
                               std::to_string(merge.only[i].size()) + " cases: id ";
            size_t at = run.out.find(line);
            ASSERT_NE(at, std::string::npos) << b << "\n" << run.out;
            std::string listed = run.out.substr(at + line.size(), run.out.find('\n', at) - at - line.size());
            std::set<std::string> ids;
            // Splits at "; ": for "1043; 2210" it takes 0 to 4, goes on from 6, finds no further
            // separator, takes the rest and sets from to 11, past the size of 10, which ends the
            // loop. A set is compared because the report's order of keys need not be that of the
            // merge.
            for (size_t from = 0; from <= listed.size();) {
                size_t end = listed.find("; ", from);
                ids.insert(listed.substr(from, end == std::string::npos ? std::string::npos : end - from));
                from = end == std::string::npos ? listed.size() + 1 : end + 2;
            }
            EXPECT_EQ(ids, merge.only[i]) << b;
        }
    }
}

/* The document says what the text says: the same counts, keys and differences. */
TEST(KeyedInterop, TheJsonDocumentCarriesTheSummaryAndTheFirstDifferences)
{
    ProcessRun run = RunMorvanikCli(
        {"--compare", kDir + "keyed_a.sav", kDir + "keyed_b.zsav", "--key", "id", "--json", "--max-differences", "3"},
        kToolSeconds);
    EXPECT_EQ(run.status, 1) << run.err;
    // With exceptions turned off, bad JSON gives a discarded value, and the next check can show
    // the output.
    nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << run.out;
    const nlohmann::json &values = document["values"];
    EXPECT_EQ(document["a"]["result"], 0);
    EXPECT_EQ(document["dictionary"]["equal"], true);
    EXPECT_EQ(values["cases"], nlohmann::json({3000, 3001}));
    EXPECT_EQ(values["key"]["names"], nlohmann::json({"id"}));
    EXPECT_EQ(values["key"]["matched"], 2998);
    EXPECT_EQ(values["key"]["only_in_a"]["keys"], nlohmann::json({"1043", "2210"}));
    EXPECT_EQ(values["key"]["only_in_b"]["count"], 3);
    EXPECT_EQ(values["differing_cases"], 4);
    // The counts cover all four differences although --max-differences 3 cuts the list below to
    // three.
    EXPECT_EQ(values["differing_values"], 4);
    EXPECT_EQ(values["variables_unequal"], 3);
    ASSERT_EQ(values["variables"].size(), 3u);
    EXPECT_EQ(values["variables"][1]["name"], "score");
    EXPECT_EQ(values["variables"][1]["largest_difference"], 95.625);
    EXPECT_EQ(values["variables"][1]["largest_key"], "900");
    ASSERT_EQ(values["differences"].size(), 3u);
    const nlohmann::json &first = values["differences"][0];
    EXPECT_EQ(first["key"], "17");
    EXPECT_EQ(first["variable"], "score");
    EXPECT_EQ(first["a"], "2.13");
    // The raw field keeps the full number, where the text report prints 2.38.
    EXPECT_EQ(first["b_raw"], "2.375");
}

}  // namespace
