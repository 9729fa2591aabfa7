#ifndef MORVANIK_COMPARE_COMPARE_FILES_H
#define MORVANIK_COMPARE_COMPARE_FILES_H

#include <string>

#include "data/values_compare.h"
#include "sav/sav_analysis.h"

/* What a comparison of two files found, beside its text. */
struct FileComparison {
    int result[2];           /* the SavResult of A and of B */
    SavAnalysis analysis[2]; /* each valid when its result is SAV_OK */
    bool header_equal;       /* the regions' bytes, by CRC-32 and length */
    bool dictionary_equal;
    bool data_equal;
    bool content_readable;   /* both dictionaries could be walked to their end, and the cases read */
    bool definitions_equal;  /* same variables, definitions and file-level facts */
    bool content_equal;      /* the definitions, and every value */
    ValuesComparison values;  /* the cases compared by value */
};

/*
 * Analyses the files at path_a and path_b and, when both could be analysed, appends
 * the comparison to *text: the two paths, a line for each region, when the header or
 * dictionary differ what differs in the definitions, and the values verdict.
 * zlib-compressed files are taken too. Every line ends in line_end. When a file fails
 * nothing is
 * appended; comparison->result says which, for the caller to report.
 */
void CompareSavFiles(const char *path_a, const char *path_b, const char *line_end, std::string *text,
                     FileComparison *comparison);

/* The same with the values compared as values asks: by key, within tolerances, every
   difference to its sink. progress, when given, hears the bytes of both files passed so
   far of their sizes together (each file's by its CRCs and, by position, by the cases
   read), on the calling thread, one call at a time; when it returns false the compare
   stops and A's result is SAV_CANCELLED. */
void CompareSavFilesWith(const char *path_a, const char *path_b, const ValuesOptions *values, const char *line_end,
                         std::string *text, FileComparison *comparison, const SavProgress *progress = NULL);

#endif
