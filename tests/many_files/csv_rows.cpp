/*
 * Copies a CSV text's rows into strings, one record at a time, until the reader returns something
 * other than CSV_RECORD; the rows read before a broken one are still returned.
 */
#include "csv_rows.h"

#include "csv_record.h"

std::vector<std::vector<std::string>> ReadCsvRows(const std::string &text, size_t record_limit,
                                                  std::string *problem, long *line)
{
    std::vector<std::vector<std::string>> rows;
    CsvBufferReader reader;
    StartCsvBuffer(&reader, text.data(), text.size(), record_limit);
    std::vector<CsvSpan> cells;
    while (ReadCsvBufferRecord(&reader, &cells, problem, line) == CSV_RECORD) {
        rows.emplace_back(cells.size());
        for (size_t i = 0; i < cells.size(); i++)
            AssignLiveCell(cells[i], &rows.back()[i]);
    }
    return rows;
}
