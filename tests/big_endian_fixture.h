#ifndef MORVANIK_TESTS_BIG_ENDIAN_FIXTURE_H
#define MORVANIK_TESTS_BIG_ENDIAN_FIXTURE_H

#include "sav_fixture.h"

/*
 * The file as SPSS on a big-endian system (SunOS) writes it: every word and number of the
 * header, of the records (value label values and missing values of numeric variables
 * among them) and of the data swapped; texts, string values and bytecode commands as they
 * are. Walks the file by its own reading, none of the analysis's. Uncompressed and
 * bytecode data; records 7.21 and 7.22 are left as they are. Returns an empty file for
 * one it can't walk.
 */
Bytes SwappedToBigEndian(const Bytes &file);

#endif
