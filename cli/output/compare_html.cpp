/*
 * Turns the finished text verdict into one HTML page. The text is cut into lines, SectionOf places
 * each by how it begins and which section is open, and CompareHtml opens and closes sections as
 * that answer changes. The comparison itself is used only for the summary table at the top of the
 * values section. A change to the verdict's wording can therefore move lines to another section or
 * alter their highlighting.
 */
#include "output/compare_html.h"

#include <vector>

#include "data/value_text.h"

/* Narrow screens get the lines wrapped anywhere; paper gets black on white, a section
   kept whole where it fits. */
static const char kStyle[] =
    "body{font-family:system-ui,-apple-system,'Segoe UI',sans-serif;margin:0 auto;padding:1em;max-width:60em;"
    "color:#1a1a1a;background:#fff;line-height:1.4}"
    "h1{font-size:1.4em;margin:0 0 .5em}h2{font-size:1.1em;margin:1.2em 0 .4em;border-bottom:1px solid #ccc}"
    ".line{font-family:ui-monospace,Menlo,Consolas,monospace;font-size:.9em;margin:0;white-space:pre-wrap;"
    "overflow-wrap:anywhere}"
    ".differs{color:#a40000}"
    "table{border-collapse:collapse;margin:.5em 0;font-size:.9em;display:block;overflow-x:auto}"
    "th,td{border:1px solid #ccc;padding:.2em .5em;text-align:left;vertical-align:top}"
    "td.number{text-align:right}"
    "@media print{body{max-width:none;padding:0}.differs{color:#000;font-weight:bold}"
    "section{break-inside:avoid}table{display:table}}";

// Works byte by byte in one pass, so an ampersand it adds is not escaped again. The bytes of a
// multi-byte UTF-8 character are all above 127, match no case and pass through unchanged.
static std::string Escaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// "x\r\n\ny" gives "x", an empty line and "y". A final line end adds no empty line after it, and a
// last line without one is still kept.
static std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

/* The section each line of the verdict belongs to, by how the verdict begins its parts. */
enum Section { SECTION_FILES, SECTION_REGIONS, SECTION_DEFINITIONS, SECTION_VALUES, SECTION_COUNT };

// Never returns a section before current, so each opens at most once and the titles stay in order.
// Starting from -1, "A  " leads to 0, "header " to 1, an unrecognised line to 2 and "cases " to 3;
// after that, a line beginning "data " stays in 3.
static int SectionOf(const std::string &line, int current)
{
    if (line.compare(0, 3, "A  ") == 0 || line.compare(0, 3, "B  ") == 0)
        return current <= SECTION_FILES ? SECTION_FILES : current;
    if (line.compare(0, 7, "header ") == 0 || line.compare(0, 11, "dictionary ") == 0 ||
        line.compare(0, 5, "data ") == 0)
        return current <= SECTION_REGIONS ? SECTION_REGIONS : current;
    if (line.compare(0, 6, "cases ") == 0 || line.compare(0, 7, "values ") == 0)
        return SECTION_VALUES;
    return current < SECTION_DEFINITIONS ? SECTION_DEFINITIONS : current;
}

// Adds no table when variables is empty. Without has_largest the last two cells stay blank, while
// the count of cases is still shown.
static void AppendSummary(const ValuesComparison *values, std::string *page)
{
    if (values->variables.empty())
        return;
    *page += "<table><thead><tr><th>variable</th><th>cases that differ</th><th>largest difference</th>"
             "<th>where</th></tr></thead><tbody>\n";
    for (const VariableDifferences &variable : values->variables) {
        std::string where;
        if (variable.has_largest)
            where = values->by_key ? variable.largest_key : "case " + std::to_string(variable.largest_case);
        *page += "<tr><td>" + Escaped(variable.name) + "</td><td class=\"number\">" + std::to_string(variable.cases) +
                 "</td><td class=\"number\">" + (variable.has_largest ? Escaped(DecimalText(variable.largest)) : "") +
                 "</td><td>" + Escaped(where) + "</td></tr>\n";
    }
    *page += "</tbody></table>\n";
}

std::string CompareHtml(const std::string &text, const FileComparison *comparison)
{
    static const char *const kTitles[SECTION_COUNT] = {"Files", "Regions", "Definitions", "Values"};
    std::vector<std::string> lines = Lines(text);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>MORVANIK: comparison of two SPSS files</title>\n<style>";
    page += kStyle;
    page += "</style>\n</head>\n<body>\n<h1>Comparison of two SPSS files</h1>\n";
    // -1 means no section is open: the first line opens one without closing any, and an empty
    // verdict leaves the page with its heading alone.
    int section = -1;
    for (const std::string &line : lines) {
        int next = SectionOf(line, section);
        if (next != section) {
            if (section >= 0)
                page += "</section>\n";
            page += std::string("<section>\n<h2>") + kTitles[next] + "</h2>\n";
            if (next == SECTION_VALUES)
                AppendSummary(&comparison->values, &page);
            section = next;
        }
        // The space in "differ " keeps words such as "differences" and "different" from marking a
        // line.
        bool differs = line.find("differs") != std::string::npos || line.find("differ ") != std::string::npos;
        page += std::string("<p class=\"line") + (differs ? " differs" : "") + "\">" + Escaped(line) + "</p>\n";
    }
    if (section >= 0)
        page += "</section>\n";
    page += "</body>\n</html>\n";
    return page;
}
