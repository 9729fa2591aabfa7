#ifndef MORVANIK_COMPARE_DICTIONARY_VERDICT_H
#define MORVANIK_COMPARE_DICTIONARY_VERDICT_H

#include <stddef.h>

#include <string>
#include <vector>

#include "dictionary/record_reader.h"

enum { VERDICT_LINE_CAP = 40 };   /* difference lines shown; the rest are counted */

struct DictionaryVerdict {
    bool readable;        /* both walks reached the termination record */
    bool content_equal;   /* same variables, definitions and file-level facts */
    bool writer_differs;  /* product name, release (7.3) or extra product info (7.10) */
    std::vector<std::string> differences;   /* one line each, without the line end */
};

/*
 * What differs between the dictionaries of A and B as a person reads them: variables
 * added, removed, renamed and moved, the properties of the variables both hold, and the
 * file-level facts. Texts are compared decoded; what only states a default, and what
 * only names the writer, is no difference.
 */
void CompareDictionaries(const SavDictionary *a, const SavDictionary *b, DictionaryVerdict *verdict);

/* The verdict's lines: the differences up to the cap, and what the cap left out, or
   the one line that says only the writer's identification differs. */
void AppendDictionaryVerdict(const SavDictionary *a, const SavDictionary *b, const DictionaryVerdict *verdict,
                             const char *line_end, std::string *text);

#endif
