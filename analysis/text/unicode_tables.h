#ifndef MORVANIK_TEXT_UNICODE_TABLES_H
#define MORVANIK_TEXT_UNICODE_TABLES_H

#include <stddef.h>
#include <stdint.h>

/*
 * Tables from Unicode's character database, written by tools/unicode_tables_gen.py.
 * Every table is sorted by code point, for a binary search.
 */

/* A code point and what it maps to: length code points of the pool from first. */
struct UnicodeMapping {
    uint32_t code;
    uint16_t first;
    uint8_t length;
};

/* The code points first to last, and a value they share. */
struct UnicodeRange {
    uint32_t first;
    uint32_t last;
    uint8_t value;
};

/* Full compatibility decompositions (NFKD's, already applied recursively), Hangul
   syllables left to the algorithm. */
extern const uint32_t kDecompositionsPool[];
extern const UnicodeMapping kDecompositions[];
extern const size_t kDecompositionsCount;

/* Full case folding (CaseFolding.txt's C and F mappings). */
extern const uint32_t kCaseFoldingsPool[];
extern const UnicodeMapping kCaseFoldings[];
extern const size_t kCaseFoldingsCount;

/* Canonical combining classes other than 0. */
extern const UnicodeRange kCombiningClasses[];
extern const size_t kCombiningClassesCount;

/* What a terminal draws two columns wide (East Asian Wide and Fullwidth), and what it
   draws in none (combining marks, format characters, joining Hangul jamo). */
extern const UnicodeRange kWideRanges[];
extern const size_t kWideRangesCount;
extern const UnicodeRange kZeroWidthRanges[];
extern const size_t kZeroWidthRangesCount;

#endif
