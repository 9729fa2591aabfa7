#ifndef MORVANIK_COMPARE_DICTIONARY_FINGERPRINT_H
#define MORVANIK_COMPARE_DICTIONARY_FINGERPRINT_H

#include <stdint.h>

#include "dictionary/record_reader.h"

/* The checksum the definitions' fingerprint is taken with, as the output names it. */
extern const char kDefinitionsChecksumName[];

/*
 * The checksum of a dictionary's definitions over a canonical form, so that two files'
 * fingerprints are equal exactly when the dictionary verdict finds nothing to name
 * between them: every variable in file order by its name without regard to case, with
 * its type and width, label, missing values, formats, value labels, display parameters
 * and attributes, then the file's label, documents, encoding, weight, attributes and
 * sets, texts decoded and each property in the form the verdict compares
 * (definition_texts.h). What only names the writer or says how the data are stored is
 * left out. A display parameter that one file leaves unstated (no 7.11, a measure of
 * "unknown", no width) the verdict matches with any stated one; no checksum can, since
 * such a match doesn't carry from one pair to the next (unknown matches nominal and
 * scale, which don't match each other). So an unknown measure counts as nominal, what
 * PSPP reads it as, and a display or width left out as a value of its own: such a pair's
 * fingerprints differ where the verdict finds them equal, never the other way round.
 * False, and no checksum, when the dictionary was not read to its termination record.
 */
bool FingerprintDefinitions(const SavDictionary *dictionary, uint32_t *checksum);

#endif
