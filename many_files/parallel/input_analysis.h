#ifndef MORVANIK_MANY_FILES_PARALLEL_INPUT_ANALYSIS_H
#define MORVANIK_MANY_FILES_PARALLEL_INPUT_ANALYSIS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "data/data_check.h"
#include "sav/sav_analysis.h"

/*
 * The analysis of one input of a run: a file by its path (mapped, or read whole when
 * it is small) or standard input ("-", read whole), with the check of the data's end
 * beside it where asked.
 */

/* The name that stands for standard input, as an argument and in the report. */
extern const char kStandardInputName[];

/* True for the name of standard input. */
bool IsStandardInput(const std::string &path);

/* The path as the tool shows it: "-" for standard input, otherwise DisplayPath's full
   form, of any length. */
std::string ShownPath(const std::string &path);

/* Analyses the file at path, or standard input (a pipe or a redirect, read whole into
   memory, up to the format's 4 GiB) when path is "-". Returns the analysis result.
   With check, whether the data of a file analysed are whole is found beside the
   analysis (a DataCheck of nothing checked otherwise). A small file is read whole into
   *room, which a caller of many files keeps from one file to the next; without room,
   into memory of the call's own. progress, when given, hears how far the reading of a
   file has come. file_number, when given, gets the number of the file the analysis opened
   on its volume (as SavAnalysisOptions's; standard input has none). mapping, when given,
   is the file at path as the caller opened and mapped it, read instead of the path; the
   number is then the mapping's. kept, when given, gets the mapping the analysis made of
   the file at path, whatever the result, for the caller to read again and release (as
   SavAnalysisOptions's kept_mapping); its view stays NULL where none was made. */
int AnalyseInput(const std::string &path, SavAnalysis *analysis, DataCheck *check = NULL,
                 std::vector<unsigned char> *room = NULL, const SavProgress *progress = NULL,
                 uint64_t *file_number = NULL, const SavFile *mapping = NULL, SavFile *kept = NULL);

#endif
