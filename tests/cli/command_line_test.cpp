// The options in any order: an option's value never begins with "-" but for "-" itself,
// --compare and --records take their files from the operands, and "--" ends the options.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/command_line.h"

namespace {

// The comma goes between values only, so {"a", "b"} gives "a,b" and an empty list gives an empty
// text.
std::string Joined(const std::vector<std::string> &values)
{
    std::string text;
    for (const std::string &value : values)
        text += (text.empty() ? "" : ",") + value;
    return text;
}

/* What a parse stored, in the fields the rows look at. */
std::string Parsed(const CliOptions &options)
{
    // "files=" is written even with no operands, so a row such as "files= compare=a,b" also shows
    // that --compare took both names out of the operands.
    std::string text = "files=" + Joined(options.operands);
    // From here on a field adds its part only when it differs from its default, so a row also
    // fails when one of these fields is set unasked. The parts keep this order whatever the order
    // of the arguments: "-r d --manifest m.csv --content" gives "manifest=m.csv content
    // recursive".
    if (!options.compare.empty())
        text += " compare=" + Joined(options.compare);
    if (!options.records.empty())
        text += " records=" + options.records;
    if (!options.manifest.empty())
        text += " manifest=" + options.manifest;
    if (!options.files_from.empty())
        text += " files-from=" + Joined(options.files_from);
    // The output name shows only beside a merge list: "-o m --merge m1" gives "merge=m1 output=m".
    if (!options.merge.empty())
        text += " merge=" + Joined(options.merge) + " output=" + options.output;
    // Rows without -j expect no jobs part, so the parser must leave 0 there.
    if (options.jobs != 0)
        text += " jobs=" + std::to_string(options.jobs);
    text += options.content ? " content" : "";
    text += options.recursive ? " recursive" : "";
    text += options.json ? " json" : "";
    text += options.csv ? " csv" : "";
    if (!options.values.key.empty())
        text += " key=" + Joined(options.values.key);
    const Tolerance &every = options.values.tolerance;
    // std::to_string writes a double with six decimals, so 0.5 with no relative part reads
    // "0.500000+0.000000".
    if (every.absolute != 0 || every.relative != 0)
        text += " tolerance=" + std::to_string(every.absolute) + "+" + std::to_string(every.relative);
    // Tolerances for single variables follow in the order they are stored; the row with wage and
    // age expects the order of the command line.
    for (const VariableTolerance &own : options.values.tolerances)
        text += " tolerance:" + own.name + "=" + std::to_string(own.tolerance.absolute) + "+" +
                std::to_string(own.tolerance.relative);
    // 0 asks for all differences and isn't the default, so the test is against the cap:
    // "--max-differences 0" gives "max=0".
    if (options.values.max_differences != VALUES_DIFFERENCE_CAP)
        text += " max=" + std::to_string(options.values.max_differences);
    if (!options.differences.empty())
        text += " differences=" + options.differences;
    return text;
}

// One command line, without the program's name, and the single text it must lead to, whether the
// parse succeeds or fails.
struct ParseRow {
    std::vector<std::string> arguments;
    const char *expected;   /* Parsed(), or the usage error */
};

// A mismatch doesn't end the loop, since EXPECT_EQ lets the test go on; the arguments in the
// message tell which row failed.
void CheckParses(const ParseRow *rows, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        // Fresh for each row, so nothing that one command line stored can show up in the next.
        CliOptions options;
        std::string error;
        bool parsed = ParseCommandLine(rows[i].arguments, &options, &error);
        // Both outcomes share one text. A parse that succeeds begins with "files=", so it can't
        // pass for a usage error, and after a failure the options aren't looked at.
        std::string outcome = parsed ? Parsed(options) : error;
        EXPECT_EQ(outcome, rows[i].expected) << "arguments: " << Joined(rows[i].arguments);
    }
}

TEST(ParseCommandLine, OptionsGoInAnyOrder)
{
    // In "-j 3 a - -- -r --json" the 3 goes to -j, "-" stays a file name, and what follows "--" is
    // taken as files, which gives "files=a,-,-r,--json jobs=3".
    const ParseRow rows[] = {
        {{"--compare", "a", "b", "--content"}, "files= compare=a,b content"},
        {{"--compare", "--content", "a", "b"}, "files= compare=a,b content"},
        {{"--compare", "a", "--content", "b"}, "files= compare=a,b content"},
        {{"a", "b", "--compare"}, "files= compare=a,b"},
        {{"--compare", "-r", "--csv", "a", "b"}, "files= compare=a,b recursive csv"},
        {{"--compare", "--json", "-r", "a", "b"}, "files= compare=a,b recursive json"},
        {{"--compare=a", "--content", "b"}, "files= compare=a,b content"},
        {{"--compare", "-", "b"}, "files= compare=-,b"},
        {{"--compare", "--", "-a.sav", "-b.sav"}, "files= compare=-a.sav,-b.sav"},
        {{"--compare", "-j", "2", "a", "b"}, "files= compare=a,b jobs=2"},
        {{"--records", "--json", "f.sav"}, "files= records=f.sav json"},
        {{"f.sav", "--records"}, "files= records=f.sav"},
        {{"--records", "--", "-f.sav"}, "files= records=-f.sav"},
        {{"--manifest", "m.csv", "-r", "d"}, "files=d manifest=m.csv recursive"},
        {{"-r", "d", "--manifest", "m.csv", "--content"}, "files=d manifest=m.csv content recursive"},
        {{"--manifest=-m.csv", "d"}, "files=d manifest=-m.csv"},
        {{"--files-from", "-", "--csv"}, "files= files-from=- csv"},
        {{"--merge", "m1", "m2", "-o", "m"}, "files= merge=m1,m2 output=m"},
        {{"-o", "m", "--merge", "m1"}, "files= merge=m1 output=m"},
        {{"-j", "3", "a", "-", "--", "-r", "--json"}, "files=a,-,-r,--json jobs=3"},
        /* A value that begins with "-" is the next option, not the value. */
        {{"-j", "-r", "a"}, "-j must be followed by the number of files to analyse at once."},
        {{"--manifest", "--content", "d"}, "--manifest must be followed by the name of the manifest to write."},
        {{"--files-from", "--csv"}, "--files-from must be followed by the name of a file that lists paths."},
        {{"--check", "--content", "m.csv"}, "--check must be followed by the name of a manifest."},
        {{"--compare", "a"}, "--compare needs two files or two folders, A and B."},
        {{"--compare", "--content"}, "--compare needs two files or two folders, A and B."},
        {{"--records"}, "--records needs the name of a file."},
        {{"--compare", "a", "b", "c"},
         "--compare compares two files, A and B, and takes no further file or other command. (\"c\" is one more.)"},
        {{"--records", "f", "g"},
         "--records lists the records of one file and takes no further file or option but --json. (\"g\" is one more.)"},
        {{"--compare", "a", "b", "--records", "f"}, "--records and --compare can't be used together: choose one."},
    };
    // The count is taken here because the array becomes a plain pointer inside CheckParses.
    CheckParses(rows, sizeof rows / sizeof rows[0]);
}

TEST(ParseCommandLine, TheValuesCompareTakesKeysTolerancesAndItsLists)
{
    // "id," and ",id" are refused for their empty name, "1," for its missing second number. "-1"
    // gets another message than "x": it begins with "-", so it isn't taken as the value and
    // --tolerance is left without one.
    const ParseRow rows[] = {
        {{"--compare", "a", "b", "--key", "id"}, "files= compare=a,b key=id"},
        {{"--key=id,wave", "--compare", "a", "b"}, "files= compare=a,b key=id,wave"},
        {{"--compare", "a", "b", "--tolerance", "0.5"}, "files= compare=a,b tolerance=0.500000+0.000000"},
        {{"--compare", "a", "b", "--tolerance", ".5,0.01", "--tolerance", "wage=1,0.1", "--tolerance", "age=2"},
         "files= compare=a,b tolerance=0.500000+0.010000 tolerance:wage=1.000000+0.100000 "
         "tolerance:age=2.000000+0.000000"},
        {{"--compare", "a", "b", "--max-differences", "0", "--differences", "d.csv"},
         "files= compare=a,b max=0 differences=d.csv"},
        {{"--compare", "a", "b", "--key", "id,"}, "--key needs variable names with commas between them, not \"id,\"."},
        {{"--compare", "a", "b", "--key", ",id"}, "--key needs variable names with commas between them, not \",id\"."},
        {{"--compare", "a", "b", "--tolerance", "x"},
         "--tolerance needs ABS[,REL] or VAR=ABS[,REL], numbers of no sign, not \"x\"."},
        {{"--compare", "a", "b", "--tolerance", "=1"},
         "--tolerance needs ABS[,REL] or VAR=ABS[,REL], numbers of no sign, not \"=1\"."},
        {{"--compare", "a", "b", "--tolerance", "1,"},
         "--tolerance needs ABS[,REL] or VAR=ABS[,REL], numbers of no sign, not \"1,\"."},
        {{"--compare", "a", "b", "--tolerance", "inf"},
         "--tolerance needs ABS[,REL] or VAR=ABS[,REL], numbers of no sign, not \"inf\"."},
        {{"--compare", "a", "b", "--tolerance", "-1"}, "--tolerance must be followed by a tolerance, ABS[,REL] or VAR=ABS[,REL]."},
        {{"--compare", "a", "b", "--max-differences", "many"},
         "--max-differences needs a whole number (0 for all), not \"many\"."},
        {{"a.sav", "--key", "id"}, "--key, --tolerance, --max-differences, --differences and --html go with --compare of two files."},
        {{"--check", "m.csv", "--differences", "d.csv"},
         "--key, --tolerance, --max-differences, --differences and --html go with --compare of two files."},
    };
    CheckParses(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace
