/*
 * Splits CSV text into unquoted cells, one pass over each line, with the file reader handing every
 * line to the line splitter.
 */
#include "csv_cells.h"

#include <fstream>

std::vector<std::string> CsvCells(const std::string &line)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        // Tested before the lone quote, or a doubled quote would end the quoting: "a""b",c gives
        // a"b and c.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            i++;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else if (c != '\r') {
            cells.back() += c;
        }
    }
    return cells;
}

std::vector<std::vector<std::string>> CsvFileRows(const std::string &path)
{
    std::vector<std::vector<std::string>> rows;
    // Binary mode keeps the \r of a CRLF ending, which CsvCells then drops.
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (rows.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        rows.push_back(CsvCells(line));
    }
    return rows;
}
