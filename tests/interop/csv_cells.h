#ifndef MORVANIK_TESTS_INTEROP_CSV_CELLS_H
#define MORVANIK_TESTS_INTEROP_CSV_CELLS_H

#include <string>
#include <vector>

/* The cells of one CSV line as RFC 4180 writes them (quotes doubled inside quoted cells),
   for the writers' CSV files, whose cells hold no line ends. */
std::vector<std::string> CsvCells(const std::string &line);

/* Every line of the file at path as its cells; a byte-order mark before the first is dropped. */
std::vector<std::vector<std::string>> CsvFileRows(const std::string &path);

#endif
