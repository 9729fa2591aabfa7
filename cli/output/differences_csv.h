#ifndef MORVANIK_CLI_OUTPUT_DIFFERENCES_CSV_H
#define MORVANIK_CLI_OUTPUT_DIFFERENCES_CSV_H

#include <stdio.h>

#include <string>

#include "data/values_compare.h"

/*
 * --differences FILE.csv: every differing value of a compare, one row each, written as
 * the compare finds them: case_a, case_b, key, variable, a, b (as SPSS shows them), a_raw,
 * b_raw (the number as the shortest decimal, or the string's text). UTF-8 with a
 * byte-order mark, and text cells made inert as --csv makes them.
 */
class DifferencesCsv : public DifferenceSink {
public:
    /* Creates the file; false, with the system's reason in *error, when it can't. */
    bool Open(const std::string &path, std::string *error);
    void Take(const ValueDifference &difference) override;
    /* Writes what is left and closes the file; false when anything failed to be written. */
    bool Close();
    ~DifferencesCsv() override;

private:
    FILE *file_ = NULL;
    std::string buffer_;
    bool failed_ = false;
    void Flush();
};

#endif
