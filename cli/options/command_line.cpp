/*
 * Turns the program's arguments into a CliOptions and makes the help from the same table,
 * kOptions. ParseCommandLine reads the arguments once from left to right; TakeOption collects an
 * option's values and calls the store function of its row. The commands whose files are operands
 * wait in a list until the walk is over, then GiveOperands shares out the operands and
 * CheckOptions judges what is left together with the options. A failure at any step returns false
 * with a sentence in *error, and *options may be partly filled by then.
 */
#include "options/command_line.h"

#include "platform/program_arguments.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>

enum {
    MOST_JOBS = 1024,
    HELP_COLUMN = 26        /* where the options' help texts begin */
};

typedef std::vector<std::string> Values;

/* Stores the values of an option; false with a sentence in *error when they don't do. */
typedef bool (*StoreOption)(CliOptions *options, const char *name, const Values &values, std::string *error);

struct OptionRow {
    char short_name;        /* 0: none */
    const char *long_name;  /* without its "--" */
    // CountValues reads the number of values from this text, so a blank or a final "..." here
    // changes the parsing as well as the help.
    const char *argument;   /* the names of its arguments, blank between them; NULL: a switch */
    bool operands;          /* its arguments are the operands, wherever they stand: the files of a command */
    // Ends the sentences "... must be followed by" and "... needs", so it has no full stop. A
    // switch has NULL, as it takes no values that could be missing.
    const char *needs;      /* what it needs, for the error when it is missing */
    const char *help;       /* one line of --help; the manual's longer text is in manual_page.cpp */
    // Gets as many values as CountValues says, or at least one for a "..." row; the functions
    // below read values[0] without a test because of it.
    StoreOption store;
};

// Switches share the signature of StoreOption but leave three parameters unnamed: they get no
// values and can't fail. ParseCommandLine counts on the latter when it stores several switches
// behind one dash.
static bool StoreJson(CliOptions *options, const char *, const Values &, std::string *)
{
    options->json = true;
    return true;
}

static bool StoreCsv(CliOptions *options, const char *, const Values &, std::string *)
{
    options->csv = true;
    return true;
}

static bool StoreRecursive(CliOptions *options, const char *, const Values &, std::string *)
{
    options->recursive = true;
    return true;
}

static bool StoreForce(CliOptions *options, const char *, const Values &, std::string *)
{
    options->force = true;
    return true;
}

static bool StoreQuiet(CliOptions *options, const char *, const Values &, std::string *)
{
    options->quiet = true;
    return true;
}

static bool StoreLf(CliOptions *options, const char *, const Values &, std::string *)
{
    options->line_end = LINE_END_LF;
    return true;
}

// Writes the same field as StoreLf, so of --lf and --crlf the last one given counts.
static bool StoreCrLf(CliOptions *options, const char *, const Values &, std::string *)
{
    options->line_end = LINE_END_CRLF;
    return true;
}

static bool StoreHelp(CliOptions *options, const char *, const Values &, std::string *)
{
    options->help = true;
    return true;
}

static bool StoreVersion(CliOptions *options, const char *, const Values &, std::string *)
{
    options->version = true;
    return true;
}

static bool StoreCompare(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->compare = values;
    return true;
}

static bool StoreFilesFrom(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->files_from.push_back(values[0]);
    return true;
}

static bool StoreRecords(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->records = values[0];
    return true;
}

static bool StoreContent(CliOptions *options, const char *, const Values &, std::string *)
{
    options->content = true;
    return true;
}

static bool StoreManifest(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->manifest = values[0];
    return true;
}

static bool StoreCheck(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->check = values[0];
    return true;
}

// Appends all its values: "--merge a b --merge c" leaves a, b and c.
static bool StoreMerge(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->merge.insert(options->merge.end(), values.begin(), values.end());
    return true;
}

static bool StoreOutput(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->output = values[0];
    return true;
}

// Reads the number with strtol, and accepts it only when the whole text was digits: "4" passes,
// "4x" stops at x, and "0" and "1025" are out of range.
static bool StoreJobs(CliOptions *options, const char *name, const Values &values, std::string *error)
{
    const char *text = values[0].c_str();
    char *end = NULL;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    long jobs = strtol(text, &end, 10);
    // The test of the first character refuses what strtol itself would let through: leading
    // blanks, a sign, and the empty text of "--jobs=", where end would stand on the final zero.
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || jobs < 1 || jobs > MOST_JOBS) {
        *error = std::string(name) + " needs a whole number from 1 to " + std::to_string(MOST_JOBS) + ", not \"" +
                 text + "\".";
        return false;
    }
    options->jobs = (int)jobs;
    return true;
}

// Cuts the text at its commas and appends each name. In "id,wave" the comma at 2 ends id, from
// becomes 3, and wave runs to the end. An empty name is refused wherever it stands, as in
// "id,,wave" or "id,".
static bool StoreKey(CliOptions *options, const char *name, const Values &values, std::string *error)
{
    options->values_asked = true;
    const std::string &text = values[0];
    size_t from = 0;
    for (;;) {
        size_t comma = text.find(',', from);
        std::string variable = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (variable.empty()) {
            *error = std::string(name) + " needs variable names with commas between them, not \"" + text + "\".";
            return false;
        }
        options->values.key.push_back(variable);
        if (comma == std::string::npos)
            return true;
        // After a final comma this equals the text's size; substr accepts that and returns an
        // empty name, which the test above refuses.
        from = comma + 1;
    }
}

/* A number of no sign, finite, the whole text. */
static bool ReadAmount(const std::string &text, double *amount)
{
    // strtod would also take leading blanks, a sign, "inf" and "nan"; none of them begins with a
    // digit or a point.
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return false;
    char *end = NULL;
    errno = 0;
    *amount = strtod(text.c_str(), &end);
    // A lone "." converts nothing, so end stays at the point and the text is refused. errno
    // catches "1e999", and the bound refuses what is finite but above 1e300. *amount has been
    // written even when this returns false.
    return *end == '\0' && errno == 0 && *amount >= 0 && *amount <= 1e300;
}

/* ABS[,REL], or VAR=ABS[,REL] for one variable. */
static bool StoreTolerance(CliOptions *options, const char *name, const Values &values, std::string *error)
{
    options->values_asked = true;
    std::string text = values[0], variable;
    // The first "=" parts the variable from the numbers. "income=0.5,0.01" gives the variable
    // income, then absolute 0.5 and relative 0.01; "0.5" alone has neither variable nor relative
    // part.
    size_t equals = text.find('=');
    if (equals != std::string::npos) {
        variable = text.substr(0, equals);
        text = text.substr(equals + 1);
    }
    size_t comma = text.find(',');
    Tolerance tolerance;
    bool read = ReadAmount(text.substr(0, comma), &tolerance.absolute) &&
                (comma == std::string::npos || ReadAmount(text.substr(comma + 1), &tolerance.relative));
    // "=0.5" has an equals sign but no name; without this test it would be stored as the tolerance
    // that has no variable.
    if (!read || (equals != std::string::npos && variable.empty())) {
        *error = std::string(name) + " needs ABS[,REL] or VAR=ABS[,REL], numbers of no sign, not \"" + values[0] + "\".";
        return false;
    }
    if (variable.empty())
        options->values.tolerance = tolerance;
    else
        options->values.tolerances.push_back(VariableTolerance{variable, tolerance});
    return true;
}

static bool StoreMaxDifferences(CliOptions *options, const char *name, const Values &values, std::string *error)
{
    options->values_asked = true;
    const char *text = values[0].c_str();
    char *end = NULL;
    errno = 0;
    long long count = strtoll(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0) {
        *error = std::string(name) + " needs a whole number (0 for all), not \"" + text + "\".";
        return false;
    }
    options->values.max_differences = (int64_t)count;
    return true;
}

static bool StoreDifferences(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->values_asked = true;
    options->differences = values[0];
    return true;
}

static bool StoreHtml(CliOptions *options, const char *, const Values &values, std::string *)
{
    options->values_asked = true;
    options->html = values[0];
    return true;
}

// The order here is the order in --help, in the manual page and in the completion. FindLong and
// FindShort take the first row that matches, so a name must not occur twice.
static const OptionRow kOptions[] = {
    {'r', "recursive", NULL, false, NULL, "in each FOLDER, the files of its subfolders too", StoreRecursive},
    {0, "files-from", "FILE", false, "the name of a file that lists paths",
     "the paths listed in FILE too, one a line (-: stdin)", StoreFilesFrom},
    {'j', "jobs", "N", false, "the number of files to analyse at once",
     "analyse N files at once (default: one per core)", StoreJobs},
    {0, "compare", "A B", true, "two files or two folders, A and B",
     "compare two files, or two folders file by file", StoreCompare},
    {0, "key", "VAR[,VAR...]", false, "the key variables' names, commas between them",
     "match the cases of two files by these variables", StoreKey},
    {0, "tolerance", "[VAR=]ABS[,REL]", false, "a tolerance, ABS[,REL] or VAR=ABS[,REL]",
     "numbers equal within ABS + REL * |b|", StoreTolerance},
    {0, "max-differences", "N", false, "the number of differing values to list",
     "list N differing values (default 20; 0: all)", StoreMaxDifferences},
    {0, "differences", "FILE", false, "the name of the CSV file to write",
     "write every differing value to the CSV file FILE", StoreDifferences},
    {0, "html", "FILE", false, "the name of the HTML page to write",
     "write the comparison as one HTML page to FILE", StoreHtml},
    {0, "content", NULL, false, NULL, "compare, record or check the values too", StoreContent},
    {0, "manifest", "MANIFEST", false, "the name of the manifest to write",
     "record the files' checksums in MANIFEST", StoreManifest},
    {0, "check", "MANIFEST", false, "the name of a manifest", "check the files MANIFEST lists against it", StoreCheck},
    {0, "merge", "MANIFEST...", false, "the manifests to join", "join the manifests of shards into one (with -o)",
     StoreMerge},
    {'o', "output", "MANIFEST", false, "the name of the merged manifest", "the merged manifest of --merge", StoreOutput},
    {0, "force", NULL, false, NULL, "replace a manifest that exists (--manifest, --merge)", StoreForce},
    {0, "records", "FILE", true, "the name of a file", "list the dictionary's records and variables of FILE",
     StoreRecords},
    {0, "json", NULL, false, NULL, "write the analyses as one JSON document", StoreJson},
    {0, "csv", NULL, false, NULL, "write the analyses as CSV, one row per file", StoreCsv},
    {0, "lf", NULL, false, NULL, "end text lines in LF (the default on Linux and macOS)", StoreLf},
    {0, "crlf", NULL, false, NULL, "end text lines in CR LF (the default on Windows)", StoreCrLf},
    {'q', "quiet", NULL, false, NULL, "no progress line on standard error", StoreQuiet},
    {'h', "help", NULL, false, NULL, "this help and nothing else", StoreHelp},
    {0, "version", NULL, false, NULL, "the version and nothing else", StoreVersion},
};

static const char *const kUsageLines[] = {
    "morvanik-cli [OPTION]... FILE|FOLDER...",
    "morvanik-cli --compare A B",
    "morvanik-cli [-r] [--csv|--json] --compare FOLDER_A FOLDER_B",
    "morvanik-cli --records FILE [--json]",
    "morvanik-cli --manifest MANIFEST [OPTION]... FILE|FOLDER...",
    "morvanik-cli --check MANIFEST [--content]",
    "morvanik-cli --merge MANIFEST... -o MANIFEST",
    "morvanik-cli --help | --version",
};

static const char kAbout[] = "Checksums the header, dictionary and data of SPSS system files (.sav, .zsav).\n";

/* Where the rest is explained: the manual page where the system has them, the guide
   beside the program elsewhere. */
static const char kSeeTheManualPage[] = "The outputs, exit statuses and examples: see man morvanik-cli.\n";
static const char kSeeTheGuide[] = "The outputs, exit statuses and examples: see MORVANIK.TXT.\n";

std::vector<OptionHelp> OptionHelps()
{
    std::vector<OptionHelp> helps;
    for (const OptionRow &row : kOptions)
        helps.push_back({row.short_name, row.long_name, row.argument, row.operands, row.help});
    return helps;
}

std::vector<std::string> UsageLines()
{
    return std::vector<std::string>(std::begin(kUsageLines), std::end(kUsageLines));
}

/* Takes every argument up to the next option. */
static const size_t kEveryValue = (size_t)-1;

// Derives the number of values from the text shown in the help: NULL gives 0, "N" 1, "A B" 1 + 1
// blank = 2, and "MANIFEST..." kEveryValue. "VAR[,VAR...]" ends in "...]", so it is one value.
// ValueCount in completion_script.cpp follows the same rule and must change with it.
static size_t CountValues(const OptionRow *row)
{
    if (row->argument == NULL)
        return 0;
    size_t length = strlen(row->argument);
    if (length > 3 && strcmp(row->argument + length - 3, "...") == 0)
        return kEveryValue;
    size_t count = 1;
    for (const char *c = row->argument; *c != '\0'; c++)
        count += *c == ' ';
    return count;
}

/* "  -j, --jobs N" */
static std::string OptionNames(const OptionRow *row)
{
    std::string names = "  ";
    if (row->short_name != 0)
        names += std::string("-") + row->short_name + ", ";
    else
        names += "    ";
    names += std::string("--") + row->long_name;
    if (row->argument != NULL)
        names += std::string(" ") + row->argument;
    return names;
}

std::string HelpText()
{
    std::string text;
    const char *lead = "Usage: ";
    for (const char *line : kUsageLines) {
        text += std::string(lead) + line + "\n";
        lead = "       ";
    }
    text += std::string("\n") + kAbout + "\nOptions:\n";
    for (const OptionRow &row : kOptions) {
        std::string names = OptionNames(&row);
        /* One line each: names too long for their column push the help to the right. */
        size_t column = names.size() + 2 > (size_t)HELP_COLUMN ? names.size() + 2 : (size_t)HELP_COLUMN;
        // "  -j, --jobs N" is 14 long and gets 12 blanks up to column 26. The names of --tolerance
        // are 33 long, so their column is 35 and 2 blanks remain.
        text += names + std::string(column - names.size(), ' ') + row.help + "\n";
    }
    if (kSlashQuestionAsksHelp)
        text += "  /?                      the same as --help\n";
    return text + "\n" + (kSystemHasManualPages ? kSeeTheManualPage : kSeeTheGuide);
}

// Compares by length because name points into the argument and may go on with "=value". Only the
// full name matches: "--job" finds nothing.
static const OptionRow *FindLong(const char *name, size_t length)
{
    for (const OptionRow &row : kOptions) {
        if (strlen(row.long_name) == length && memcmp(row.long_name, name, length) == 0)
            return &row;
    }
    return NULL;
}

// Must not be called with 0, which would match the first row without a short name.
// ParseCommandLine passes characters that stand before the end of the argument.
static const OptionRow *FindShort(char name)
{
    for (const OptionRow &row : kOptions) {
        if (row.short_name == name)
            return &row;
    }
    return NULL;
}

/* An option or "--"; the lone "-" is a file, standard input. */
static bool IsOption(const std::string &argument)
{
    // The empty text counts as a value too, and "-5" counts as an option: a value that begins with
    // "-" reaches its option only when attached, as in "--output=-x".
    return argument.size() > 1 && argument[0] == '-';
}

/* A command whose files are the operands, with the value attached to it, if any. */
struct OperandCommand {
    const OptionRow *row;
    std::string name;
    Values values;
};

/*
 * The option at arguments[*next - 1], as typed in name, with an attached value (after
 * "=" or "-j4") or NULL: takes the values it needs from the following arguments and
 * stores them. A value never begins with "-" but for "-" itself, so that an option never
 * swallows the next one and the options go in any order. A command whose files are the
 * operands joins *commands, to get them once every argument is read.
 */
static bool TakeOption(const OptionRow *row, const std::string &name, const char *attached,
                       const std::vector<std::string> &arguments, size_t *next, CliOptions *options,
                       std::vector<OperandCommand> *commands, std::string *error)
{
    size_t count = CountValues(row);
    if (count == 0 && attached != NULL) {
        *error = name + " takes no value, but was given \"" + attached + "\".";
        return false;
    }
    Values values;
    if (attached != NULL)
        values.push_back(attached);
    // Nothing is read from the following arguments here, so in "--compare -r a b" the files may
    // come after another option. ParseCommandLine collects them as operands.
    if (row->operands) {
        commands->push_back({row, name, values});
        return true;
    }
    // Moves *next past each value, so that ParseCommandLine doesn't read it again as a file.
    // "--merge a b -o c" takes a and b and stops at -o; for kEveryValue, the largest size_t, the
    // comparison of sizes never ends the loop.
    while (values.size() < count && *next < arguments.size() && !IsOption(arguments[*next]))
        values.push_back(arguments[(*next)++]);
    if (count != 0 && (values.empty() || (count != kEveryValue && values.size() < count))) {
        *error = name + " must be followed by " + row->needs + ".";
        return false;
    }
    return row->store(options, name.c_str(), values, error);
}

/* Each command gets the first operands it needs; the rest stay files, for CheckOptions
   to judge. */
static bool GiveOperands(std::vector<OperandCommand> *commands, CliOptions *options, std::string *error)
{
    Values *operands = &options->operands;
    for (OperandCommand &command : *commands) {
        size_t count = CountValues(command.row);
        // For "--compare=a b c" the value a is already there: count 2 less 1 takes b, and c stays
        // an operand. The test before the subtraction keeps the unsigned result from wrapping
        // round.
        size_t taken = command.values.size() < count ? count - command.values.size() : 0;
        // Without this limit begin() + taken would lie past the end when too few files were given;
        // the test below then reports the shortage.
        if (taken > operands->size())
            taken = operands->size();
        command.values.insert(command.values.end(), operands->begin(), operands->begin() + taken);
        operands->erase(operands->begin(), operands->begin() + taken);
        // A row with operands must not end in "...": its count would be kEveryValue, which no list
        // reaches, and every use would end here.
        if (command.values.size() < count) {
            *error = command.name + " needs " + command.row->needs + ".";
            return false;
        }
        if (!command.row->store(options, command.name.c_str(), command.values, error))
            return false;
    }
    return true;
}

/* Conflicts between options, and what must be there. */
static bool CheckOptions(const CliOptions *options, std::string *error)
{
    if (options->help || options->version)
        return true;
    // Counts what GiveOperands left over, so the two files of --compare or the one of --records
    // are no longer in operands.
    bool files = !options->operands.empty() || !options->files_from.empty();
    if (options->json && options->csv) {
        *error = "--json and --csv can't be used together: choose one.";
        return false;
    }
    /* Each command of its own, with what may not come with it. */
    struct Command {
        bool given;
        const char *name;
        bool takes_files;
        const char *refused;    /* the sentence when something else comes with it */
    };
    const Command commands[] = {
        {!options->records.empty(), "--records", false, "--records lists the records of one file and takes no further file or option but --json."},
        {!options->check.empty(), "--check", false, "--check checks the files its manifest lists and takes no file, folder or other command."},
        {!options->merge.empty(), "--merge", false, "--merge joins manifests into the one of -o and takes no file, folder or other command."},
        {!options->compare.empty(), "--compare", false, "--compare compares two files, A and B, and takes no further file or other command."},
        {!options->manifest.empty(), "--manifest", true, "--manifest records files and takes no other command."},
    };
    const Command *chosen = NULL;
    for (const Command &command : commands) {
        if (!command.given)
            continue;
        if (chosen != NULL) {
            *error = std::string(chosen->name) + " and " + command.name + " can't be used together: choose one.";
            return false;
        }
        chosen = &command;
    }
    /* -r, --csv and --json also go with --compare of two folders, which only the files tell. */
    bool is_compare = chosen != NULL && chosen->name == std::string("--compare");
    // Of the commands only --manifest takes files; -r goes with it and with --compare.
    if (chosen != NULL && !chosen->takes_files && (files || (options->recursive && !is_compare))) {
        *error = chosen->refused;
        if (!options->operands.empty())
            *error += std::string(" (\"") + options->operands[0] + "\" is one more.)";
        return false;
    }
    // --json passes without a command and with --records or --compare; --csv, below, without a
    // command and with --manifest or --compare.
    if (chosen != NULL && chosen->name != std::string("--records") && !is_compare && options->json) {
        *error = std::string(chosen->name) + " can't be used with --json.";
        return false;
    }
    if (chosen != NULL && chosen->name != std::string("--manifest") && !is_compare && options->csv) {
        *error = std::string(chosen->name) + " can't be used with --csv.";
        return false;
    }
    if (options->content && options->compare.empty() && options->check.empty() && options->manifest.empty()) {
        *error = "--content goes with --compare, --manifest or --check.";
        return false;
    }
    if (options->values_asked && !is_compare) {
        *error = "--key, --tolerance, --max-differences, --differences and --html go with --compare of two files.";
        return false;
    }
    // Two bools that differ: exactly one of --merge and -o was given. Both or neither pass.
    if (options->merge.empty() != options->output.empty()) {
        *error = options->merge.empty() ? "-o names the manifest that --merge writes, and --merge is missing."
                                        : "--merge needs -o MANIFEST: the manifest to write.";
        return false;
    }
    if ((chosen == NULL || chosen->takes_files) && !files) {
        *error = "no file given: name at least one FILE or FOLDER, or a list with --files-from.";
        return false;
    }
    return true;
}

// *options must come in with its defaults: lists are appended to and switches are only ever set to
// true, so a used one would mix two command lines.
bool ParseCommandLine(const std::vector<std::string> &arguments, CliOptions *options, std::string *error)
{
    size_t next = 0;
    // Set by "--": from there on even "-r" and "/?" are files.
    bool only_operands = false;
    std::vector<OperandCommand> commands;
    while (next < arguments.size()) {
        const std::string &argument = arguments[next++];
        const char *text = argument.c_str();
        // Takes "-" and the empty argument as well, so below this block text has at least one
        // character after its dash.
        if (only_operands || argument == "-" || text[0] != '-') {
            /* Checked before any wildcard. */
            if (kSlashQuestionAsksHelp && !only_operands && argument == "/?") {
                options->help = true;
                continue;
            }
            options->operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            only_operands = true;
            continue;
        }
        const OptionRow *row = NULL;
        std::string name;
        const char *attached = NULL;
        if (text[1] == '-') {
            // Only the first "=" parts name and value: "--tolerance=income=0.5" has the value
            // "income=0.5".
            const char *equals = strchr(text, '=');
            size_t length = equals != NULL ? (size_t)(equals - text) : argument.size();
            name.assign(text, length);
            row = FindLong(text + 2, length - 2);
            attached = equals != NULL ? equals + 1 : NULL;
        } else {
            name.assign(text, 2);
            row = FindShort(text[1]);
            attached = text[2] != '\0' ? text + 2 : NULL;
        }
        if (row == NULL) {
            *error = "there is no option " + name + ".";
            return false;
        }
        /* Switches may share one dash: -rq. */
        while (text[1] != '-' && row->argument == NULL && attached != NULL) {
            // "-rqj4" stores r, then q, and leaves j with "4" for TakeOption, as j takes a value.
            // In "-rq" the loop stores r and TakeOption stores q. The result of store can be
            // ignored because only switches get here. A long option stays out, so that "--json=1"
            // is refused by TakeOption.
            row->store(options, name.c_str(), Values(), error);
            name = std::string("-") + *attached;
            row = FindShort(*attached);
            if (row == NULL) {
                *error = "there is no option " + name + ".";
                return false;
            }
            attached = attached[1] != '\0' ? attached + 1 : NULL;
        }
        if (!TakeOption(row, name, attached, arguments, &next, options, &commands, error))
            return false;
    }
    /* --help and --version win over what else is wrong. */
    if (!options->help && !options->version && !GiveOperands(&commands, options, error))
        return false;
    // Runs after GiveOperands, since it takes any operand that remains as one too many for a
    // command without files. An unknown option or a bad value has already returned an error above,
    // even with --help.
    return CheckOptions(options, error);
}
