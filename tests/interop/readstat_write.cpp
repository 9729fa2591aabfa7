/* Writes a .sav file through the ReadStat library, for what its command-line tool can't
   write: weighted files (the tool crashes on them), uncompressed ones and files of no
   cases (it writes nothing then).
   Usage: morvanik_readstat_write OUTPUT none|rows CASES weighted|unweighted */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <readstat.h>

// Writes a made-up data set of five variables to a .sav file, with the compression, number of
// cases and weighting taken from the command line. main sets up the writer, DefineVariables adds
// the variables, and WriteCase then fills one row at a time through the pointers kept in
// Variables. ReadStat hands the finished bytes to WriteBytes, which puts them in the open file.
// The first error stops the rows and decides the exit status.
enum { CITY_WIDTH = 20, NOTE_WIDTH = 300, NOTE_TEXT_SIZE = 64, SCORE_MISSING_EVERY = 7, ARGUMENTS = 5 };

// Picked by index % 5, so case 1 gets "Sankt Petersburg" and cases 4, 9, 14 get "none", which
// DefineVariables declares missing. Each name has to fit in CITY_WIDTH bytes.
static const char *const kCities[] = {"Ljubljana", "Sankt Petersburg", "Rio de Janeiro", "Ouagadougou", "none"};
enum { CITY_COUNT = sizeof kCities / sizeof kCities[0] };

// The context is the FILE pointer main gives to readstat_begin_writing_sav. A short write shows as
// a count below length.
static ssize_t WriteBytes(const void *bytes, size_t length, void *context)
{
    return (ssize_t)fwrite(bytes, 1, length, (FILE *)context);
}

// The writer owns these; they are not to be used after readstat_writer_free.
struct Variables {
    readstat_variable_t *id;
    readstat_variable_t *city;
    readstat_variable_t *note;
    readstat_variable_t *score;
    readstat_variable_t *freq;
};

static void DefineVariables(readstat_writer_t *writer, Variables *variables)
{
    readstat_label_set_t *scores = readstat_add_label_set(writer, READSTAT_TYPE_DOUBLE, "scores");
    readstat_label_double_value(scores, -1, "absent");
    readstat_label_double_value(scores, 999, "not asked");

    variables->id = readstat_add_variable(writer, "id", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_label(variables->id, "Row");
    variables->city = readstat_add_variable(writer, "city", READSTAT_TYPE_STRING, CITY_WIDTH);
    readstat_variable_set_label(variables->city, "City of residence");
    readstat_variable_add_missing_string_value(variables->city, "none");
    variables->note = readstat_add_variable(writer, "note", READSTAT_TYPE_STRING, NOTE_WIDTH);
    variables->score = readstat_add_variable(writer, "score", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_label(variables->score, "Test score in points");
    readstat_variable_set_label_set(variables->score, scores);
    readstat_variable_add_missing_double_value(variables->score, -1);
    readstat_variable_add_missing_double_value(variables->score, 999);
    variables->freq = readstat_add_variable(writer, "freq", READSTAT_TYPE_DOUBLE, 0);
    readstat_add_note(writer, "Written through the ReadStat library for the MORVANIK interop tests.");
}

static readstat_error_t WriteCase(readstat_writer_t *writer, const Variables *variables, long index)
{
    char note[NOTE_TEXT_SIZE];
    snprintf(note, sizeof note, "case %ld of a note wider than 255 bytes", index);
    // Cases 7, 14 and so on get the missing value -1. The others end in .25 or .75 (case 1 gives
    // 0.75, case 8 gives 4.25), so a real score can't equal -1 or 999.
    double score = index % SCORE_MISSING_EVERY == 0 ? -1 : index * 0.5 + 0.25;
    readstat_error_t error = readstat_begin_row(writer);
    if (error == READSTAT_OK)
        error = readstat_insert_double_value(writer, variables->id, (double)index);
    if (error == READSTAT_OK)
        error = readstat_insert_string_value(writer, variables->city, kCities[index % CITY_COUNT]);
    if (error == READSTAT_OK)
        error = readstat_insert_string_value(writer, variables->note, note);
    if (error == READSTAT_OK)
        error = readstat_insert_double_value(writer, variables->score, score);
    // The weights run through 2, 3, 1 and are never zero.
    if (error == READSTAT_OK)
        error = readstat_insert_double_value(writer, variables->freq, (double)(1 + index % 3));
    if (error == READSTAT_OK)
        error = readstat_end_row(writer);
    return error;
}

int main(int argc, char **argv)
{
    if (argc != ARGUMENTS) {
        fprintf(stderr, "usage: %s OUTPUT none|rows CASES weighted|unweighted\n", argv[0]);
        return 2;
    }
    long cases = strtol(argv[3], NULL, 10);
    FILE *out = fopen(argv[1], "wb");
    if (out == NULL) {
        perror(argv[1]);
        return 1;
    }

    readstat_writer_t *writer = readstat_writer_init();
    readstat_set_data_writer(writer, WriteBytes);
    readstat_writer_set_compression(writer,
                                    strcmp(argv[2], "rows") == 0 ? READSTAT_COMPRESS_ROWS : READSTAT_COMPRESS_NONE);
    readstat_writer_set_file_timestamp(writer, time(NULL));
    Variables variables;
    DefineVariables(writer, &variables);
    // This needs the freq variable, so it comes after DefineVariables, and before writing begins.
    if (strcmp(argv[4], "weighted") == 0)
        readstat_writer_set_fweight_variable(writer, variables.freq);

    // The number of cases is announced here, ahead of the rows, so the loop must write exactly
    // that many. With 0 it writes none, and the file is still ended properly.
    readstat_error_t error = readstat_begin_writing_sav(writer, out, cases);
    for (long i = 1; i <= cases && error == READSTAT_OK; i++)
        error = WriteCase(writer, &variables, i);
    if (error == READSTAT_OK)
        error = readstat_end_writing(writer);
    readstat_writer_free(writer);
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a write error,
    // unless an earlier error is already there to report.
    if (fclose(out) != 0 && error == READSTAT_OK)
        error = READSTAT_ERROR_WRITE;
    if (error != READSTAT_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], readstat_error_message(error));
        return 1;
    }
    return 0;
}
