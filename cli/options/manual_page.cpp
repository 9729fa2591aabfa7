/*
 * Builds the manual page as one string of man(7) source. ManualPage puts the sections in their
 * order: the options, usage forms, manifest columns and the limit of listed differences are asked
 * from the code that owns them, and the prose comes from the constants here. The constants are
 * plain text; RoffText escapes them, and Paragraphs and OptionItem add the requests round them.
 * RoffText ends each non-empty text with a newline, which the requests after it rely on, since a
 * request must begin a line.
 */
#include "options/manual_page.h"

#include <string.h>

#include <string>
#include <vector>

#include "options/command_line.h"
#include "compare/dictionary_verdict.h"
#include "manifest/columns.h"

/* A section's prose: paragraphs apart by a blank line, written as plain text. */
struct ManualSection {
    // Written after .SH as it is, not through RoffText, so it must need no escape. The details in
    // kOptionDetails send the reader to some of these titles by name.
    const char *title;
    const char *text;
};

/* What an option does beyond its line of --help, by its long name. An option without
   an entry here has its line of --help alone. */
struct OptionDetail {
    // Has to equal the long_name of a row in kOptions; a detail whose name matches none is left
    // out of the page without an error.
    const char *long_name;
    const char *text;
};

static const char kName[] = "morvanik-cli - checksums and compares SPSS system files (.sav, .zsav)";

// Lines are broken here for the source only: man fills them anew, and only a blank line starts a
// paragraph. The second line begins with ".zsav", which RoffText has to guard.
static const char kDescription[] =
    "morvanik-cli checksums the header, the dictionary and the data of SPSS system files (.sav,\n"
    ".zsav) and prints the report of each that the MORVANIK window shows, in the order the files\n"
    "are named. A FOLDER stands for its .sav and .zsav files, sorted by their paths below it\n"
    "(compared as UTF-8 bytes with / between names, so the order is the same on every system);\n"
    "a FILE of - is read from standard input. Options and files go in any order; an option's\n"
    "value never begins with -, but for - itself; after --, every argument is a file, even one\n"
    "that begins with -.\n"
    "\n"
    "A file that fails gets \"ERROR n  text: path\" on standard error, and the tool goes on with\n"
    "the next. Several files are analysed at once (-j), and standard output and standard error\n"
    "are the same, byte for byte, as with -j 1. A run with more than a second to go shows a\n"
    "progress line on standard error when that is a terminal (-q: none).\n";

// The order is free, as DetailOf searches by name. Each text ends in a full stop and follows the
// line of help in the same paragraph.
static const OptionDetail kOptionDetails[] = {
    {"recursive", "Links to folders are not followed."},
    {"files-from", "The paths of FILE come after those of the command line, one a line (LF or CR LF); "
                   "a FILE of - reads the list from standard input. The option may be given more than once."},
    {"jobs", "With --compare of two files, N is the number of threads that inflate zlib blocks; "
             "with --compare of two folders, the pairs compared at once."},
    {"compare", "Two files are compared region by region, then their definitions and their values; "
                "two folders file by file (see COMPARING and FOLDERS)."},
    {"key", "With --compare of two files: the cases are matched by the values of these variables, "
            "not by their position."},
    {"tolerance", "With --compare of two files: two numbers a and b are equal when |a - b| <= ABS + REL * |b|; "
                  "VAR= sets the tolerance of one variable."},
    {"max-differences", "With --compare of two files."},
    {"differences", "With --compare of two files: one row each."},
    {"content", "With --compare: exit 0 only for the same variables, definitions and values, however "
                "stored. With --manifest: record the fingerprints of the definitions and values too. "
                "With --check: name the files stored differently with the same content."},
    {"manifest", "The files are recorded by their paths relative to the folder of MANIFEST (see MANIFESTS)."},
    {"check", "Each file is analysed again, and a line says whether it is as recorded (see MANIFESTS)."},
    {"merge", "Each manifest's folder must lie inside the folder of the manifest of -o, or be it."},
    {"lf", "Line ends of every text output: reports, lists and manifests' messages."},
    {"crlf", "With it the reports are the window's bytes on any system."},
};

// ManualPage adds one more sentence to the end of this section, with the number of differences
// listed at most; it joins the last paragraph here.
static const char kComparing[] =
    "--compare A B prints one line each for header, dictionary and data: equal or differs, by\n"
    "CRC-32 and length (values of A, then B), with the offsets when the lengths differ. When the\n"
    "header or dictionary differ, it says what differs in the definitions: variables added,\n"
    "removed, renamed (same position, type and width, another name) and moved, matched by name\n"
    "without regard to case; per variable its type and width, label, missing values, print and\n"
    "write formats, value labels, display parameters and attributes; for the file its label,\n"
    "documents, encoding, weight, attributes, multiple response and variable sets. Texts are\n"
    "compared as decoded text, so a re-encoded file shows only its encoding. Not compared: the\n"
    "writer's identification (when nothing else differs one line says so), the creation date\n"
    "and time, the compression, the case count, and what a writer states at its default where\n"
    "another leaves it out. Last come the values, case by case, however each file stores them.\n";

static const char kFolders[] =
    "--compare FOLDER_A FOLDER_B matches the .sav and .zsav files of two folders by their\n"
    "relative paths (with -r, those of the subfolders too) and prints a line for each: equal,\n"
    "differs and the regions that differ (with --content also whether the content does), only\n"
    "in A, only in B, or the error; then a summary. The exit status is as for two files; a\n"
    "file in one folder only counts as a difference. --csv and --json give the same as data.\n";

// The last sentence must stay last and end in its colon: ManualPage puts the list of column names
// directly after it.
static const char kManifests[] =
    "--manifest MANIFEST writes a CSV file with the checksums and facts of each file, by paths\n"
    "relative to the manifest's folder, with / between names on every system, so the archive\n"
    "can move (a file outside the folder is refused). The manifest is written beside its\n"
    "final name as MANIFEST.partial and then put in its place, so a failed write leaves no\n"
    "half manifest. A MANIFEST that exists already is refused (exit status 2) unless --force\n"
    "is given. A file cut short is recorded as such (column cut_short) and fails. With no\n"
    "file to record (all refused, or none found) no manifest is written, and one that is\n"
    "there keeps its bytes.\n"
    "\n"
    "--check MANIFEST analyses each file it lists again and prints a line each: OK, changed and\n"
    "what (header, and whether only its creation date and time; dictionary; data), missing, or\n"
    "the error, or for a file cut short \"now cut short\" or \"cut short, as recorded\"; then\n"
    "the .sav and .zsav files under the manifest's roots (columns root and recursive: the\n"
    "files and folders given, and whether -r was) that it doesn't list, \"not in the\n"
    "manifest\"; then a summary (a manifest that lists no file fails: \"no file checked\").\n"
    "A manifest is outside input, used whole or not at all: bad quoting, a cell that doesn't\n"
    "hold what its column needs, or a path that is absolute or leads out of its folder stops\n"
    "--check before it opens any file, with the line at fault.\n"
    "\n"
    "--merge joins the manifests of shards of one tree into the one of -o; a file listed twice\n"
    "stops it. Every merged row gets one root, the nearest folder holding all the inputs'\n"
    "roots, recursive when every input root that is a folder was: the merged manifest is byte\n"
    "for byte the one a single run over the tree (-r .) writes, but where one file has paths\n"
    "in two shards (a link in one to a file in another: the merge keeps both rows, the single\n"
    "run one), and --check names the files of a shard left out.\n"
    "\n"
    "The format: UTF-8 with a byte-order mark, RFC 4180 quoting, CR LF row ends, a header row,\n"
    "then one row per file sorted by path. A failed file has its result and message and no\n"
    "numbers; CRCs are eight hexadecimal digits; path_hex holds a path's bytes where they are\n"
    "not UTF-8; crc_header_undated is the CRC-32 of the header with its creation date and time\n"
    "set to zero; the fingerprints (with --content) are written as name:digits. Readers find\n"
    "columns by name and pass over those they don't know. The columns, in their order:\n";

// The text holds a single backslash before the u of the escapes; RoffText writes it as \e, since
// man would otherwise take it for the start of an escape of its own.
static const char kRecordsAndData[] =
    "--records FILE lists the dictionary's records (offset, length, CRC-32, kind), the\n"
    "variables (position, name, type and width, label), where the records end beside where the\n"
    "termination scan of the report ends the dictionary, and why a walk stopped early.\n"
    "\n"
    "--json writes {\"program\", \"version\", \"files\": [...]}, one object per file with argument,\n"
    "path, result, message and, on success, every field of the analysis (CRCs also as \"_hex\"\n"
    "text) and the fingerprints of its definitions and values. Header texts are bytes in no\n"
    "known encoding: each well-formed UTF-8 sequence is kept, every other byte becomes the\n"
    "character of its Latin-1 reading, and \"_hex\" fields give the exact bytes. The output is\n"
    "ASCII: characters above U+007F are written as \\u escapes.\n"
    "\n"
    "--csv writes a header row and one row per file with the same fields, in UTF-8 with a\n"
    "byte-order mark; a cell that begins with = + - @ or ' gets a ' before it, so that\n"
    "spreadsheets take it as text.\n";

static const char kExitStatus[] =
    "0: every file was analysed and read whole (with --compare: dictionary and data equal, and\n"
    "with --content the content; with --records: every record read; with --check: every file\n"
    "OK and none unlisted).\n"
    "\n"
    "1: a file failed or was cut short, or a folder held no file (with --compare: dictionary\n"
    "or data differ, or no file was compared; with --records: the walk stopped; with\n"
    "--manifest: a file was refused, or none recorded; with --check: a file is not as\n"
    "recorded, is cut short, or is not in the manifest, or the manifest lists none).\n"
    "\n"
    "2: a usage error, a failed write to standard output, a manifest that can't be read, or,\n"
    "with --compare, a file that could not be analysed. A closed pipe ends the tool quietly.\n";

static const char *const kExamples[] = {
    "morvanik-cli survey.sav survey-2.sav > reports.txt",
    "morvanik-cli -r deliveries",
    "morvanik-cli --compare march.sav march-resaved.sav",
    "find . -name '*.sav' | morvanik-cli --files-from - --csv > checksums.csv",
    "morvanik-cli --compare -r deliveries/2024-11 deliveries/2024-12",
    "morvanik-cli --manifest archive/manifest.csv -r archive",
    "morvanik-cli --check archive/manifest.csv",
    "morvanik-cli --merge 2019/manifest.csv 2020/manifest.csv -o manifest.csv",
};

/* Plain text as man(7) text: a backslash and a minus escaped, a line that would read as
   a request kept as text. */
static std::string RoffText(const char *text)
{
    // line_start is true at the beginning and after each newline, the places where man takes a
    // point or an apostrophe for a request. There "\&", which prints nothing, goes before it:
    // ".zsav)" becomes "\&.zsav)"; without it the line would vanish from the page.
    std::string out;
    bool line_start = true;
    for (const char *c = text; *c != '\0'; c++) {
        if (line_start && (*c == '.' || *c == '\''))
            out += "\\&";
        // Each character is replaced on its own, so the backslashes added here are not escaped
        // again. "--jobs" becomes "\-\-jobs"; a bare - may be printed as a typographic hyphen,
        // which a shell doesn't take for a minus when it is copied.
        if (*c == '\\')
            out += "\\e";
        else if (*c == '-')
            out += "\\-";
        else
            out += *c;
        line_start = *c == '\n';
    }
    // The next request must start a line of its own. An empty text stays empty, so a caller that
    // takes the newline off again must pass something.
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

/* Paragraphs as .PP each. */
static std::string Paragraphs(const char *text)
{
    std::string out;
    const char *start = text;
    for (;;) {
        // Two newlines in a row end a paragraph. "a\n\nb\n" gives .PP with a, then .PP with b: gap
        // + 1 keeps the first newline with its text and gap + 2 starts behind the second, so no
        // blank line reaches the page.
        const char *gap = strstr(start, "\n\n");
        std::string paragraph = gap != NULL ? std::string(start, gap + 1) : std::string(start);
        out += ".PP\n" + RoffText(paragraph.c_str());
        if (gap == NULL)
            return out;
        start = gap + 2;
    }
}

static const char *DetailOf(const char *long_name)
{
    for (const OptionDetail &detail : kOptionDetails) {
        if (strcmp(detail.long_name, long_name) == 0)
            return detail.text;
    }
    return NULL;
}

/* ".TP" with the names in bold and the arguments in italics, then the help. */
static std::string OptionItem(const OptionHelp &option)
{
    // .TP takes the next line as the item's tag, so both names and the argument must come on one
    // line. For --jobs it reads \fB\-j\fR, \fB\-\-jobs\fR \fIN\fR, where \fR returns to the plain
    // font.
    std::string item = ".TP\n";
    if (option.short_name != 0)
        item += std::string("\\fB\\-") + option.short_name + "\\fR, ";
    item += "\\fB" + RoffText((std::string("--") + option.long_name).c_str());
    // Takes off the newline that RoffText added, or the tag would end in the middle. The text is
    // never empty, as it begins with the two dashes.
    item.pop_back();
    item += "\\fR";
    if (option.argument != NULL) {
        std::string argument = RoffText(option.argument);
        argument.pop_back();
        item += " \\fI" + argument + "\\fR";
    }
    item += "\n";
    std::string help = option.help;
    // The help texts begin in lower case and have no full stop for the list of --help; here they
    // become sentences. The first letter changes only when it is a to z.
    help[0] = (char)(help[0] >= 'a' && help[0] <= 'z' ? help[0] - 'a' + 'A' : help[0]);
    item += RoffText((help + ".").c_str());
    const char *detail = DetailOf(option.long_name);
    if (detail != NULL)
        item += RoffText(detail);
    return item;
}

static std::string Synopsis()
{
    // .nf stops man from filling, so each form keeps its own line, and .fi turns filling on again
    // for the sections after it.
    std::string out = ".SH SYNOPSIS\n.nf\n";
    for (const std::string &line : UsageLines())
        out += RoffText(line.c_str());
    return out + ".fi\n";
}

static std::string ManifestColumnList()
{
    // The names come from the manifest's own code, so a new column there shows up here by itself.
    // Filling is on, so the bold names run on as one indented block, a blank between them.
    std::string out = ".RS\n";
    for (const std::string &name : ManifestColumnNames())
        out += ".B " + RoffText(name.c_str());
    return out + ".RE\n";
}

static std::string Examples()
{
    std::string out = ".SH EXAMPLES\n.nf\n.RS\n";
    for (const char *example : kExamples)
        out += RoffText(example);
    return out + ".RE\n.fi\n";
}

static std::string FilesAndSeeAlso(const ManualPlaces &places)
{
    std::string out = ".SH FILES\n";
    const std::string items[][2] = {
        {places.doc_folder + "/MORVANIK.TXT", "The user's guide, of the Windows program and of this tool."},
        {places.doc_folder + "/README.md", "How the tool works, what it reads, and how it was measured."},
        {places.completion_file, "The completion of bash."},
        {"MANIFEST.partial", "A manifest being written, beside the one it replaces once whole."},
    };
    // The .I request is itself the line that .TP takes as the tag. RoffText closes both lines and
    // escapes the dashes that a folder's path may hold.
    for (const auto &item : items)
        out += ".TP\n.I " + RoffText(item[0].c_str()) + RoffText(item[1].c_str());
    out += ".SH SEE ALSO\n";
    out += RoffText(("The user's guide, " + places.doc_folder + "/MORVANIK.TXT, and " + places.doc_folder +
                     "/README.md.").c_str());
    return out;
}

std::string ManualPage(const ManualPlaces &places)
{
    // This line is written as man(7) already, so its dash is escaped by hand, and places.version
    // goes in as it is, between quotes that it must not contain.
    std::string page = ".TH MORVANIK\\-CLI 1 \"\" \"morvanik " + places.version + "\" \"User Commands\"\n";
    // .nh turns hyphenation off, so that man doesn't break option names and paths with hyphens
    // that aren't in them. Each piece added ends in a newline, so the .SH of the next starts a
    // line.
    page += ".nh\n.SH NAME\n" + RoffText(kName) + Synopsis();
    page += ".SH DESCRIPTION\n" + Paragraphs(kDescription);
    page += ".SH OPTIONS\n";
    for (const OptionHelp &option : OptionHelps())
        page += OptionItem(option);
    const ManualSection sections[] = {
        {"COMPARING", kComparing}, {"FOLDERS", kFolders}, {"MANIFESTS", kManifests},
        {"RECORDS, JSON AND CSV", kRecordsAndData}, {"EXIT STATUS", kExitStatus},
    };
    for (const ManualSection &section : sections) {
        page += std::string(".SH ") + section.title + "\n" + Paragraphs(section.text);
        // Compares pointers, not texts: it works because the table above holds the address of
        // kComparing itself. The number comes from the constant of the comparison, so the page
        // follows when it changes; no .PP comes before the sentence, so it joins the last
        // paragraph.
        if (section.text == kComparing)
            page += RoffText(("At most " + std::to_string(VERDICT_LINE_CAP) +
                              " differences are listed, then a count of the rest.").c_str());
        if (section.text == kManifests)
            page += ManifestColumnList();
    }
    return page + Examples() + FilesAndSeeAlso(places);
}
