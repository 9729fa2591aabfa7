#include "csv_rows.h"

#include <stdio.h>
#include <unistd.h>

#include "csv_record.h"
#include "sav_fixture.h"

/* The text goes through a file named for this process, not tmpfile(): Wine's tmpfile()
   frees the name it picked before it opens it, so test programs running side by side in
   one prefix can open the same file and read each other's rows. */
std::vector<std::vector<std::string>> ReadCsvRows(const std::string &text, size_t record_limit,
                                                  std::string *problem, long *line)
{
    std::vector<std::vector<std::string>> rows;
    std::string path = WriteTempFile("csv-rows-" + std::to_string(getpid()) + ".csv", Bytes(text.begin(), text.end()));
    FILE *in = fopen(path.c_str(), "rb");
    if (in == NULL)
        return rows;
    CsvStreamReader reader;
    StartCsvStream(&reader, in, record_limit);
    std::vector<std::string> cells;
    while (ReadCsvStreamRecord(&reader, &cells, problem, line) == CSV_STREAM_RECORD) {
        for (std::string &cell : cells)
            cell = LiveCell(cell);
        rows.push_back(cells);
    }
    fclose(in);
    remove(path.c_str());
    return rows;
}
