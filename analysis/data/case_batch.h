#ifndef MORVANIK_CASE_BATCH_H
#define MORVANIK_CASE_BATCH_H

#include <stdint.h>

#include <string>
#include <vector>

#include "data/unit_stream.h"
#include "data/values_source.h"

/*
 * The cases of a source, a batch at a time, each unit checked against the variable it
 * belongs to: a numeric command in a string unit, or bytecode blanks in a number, is
 * damage that stops the reading at that case.
 */
struct CaseBatch {
    const ValuesSource *source;
    UnitStream stream;
    std::vector<unsigned char> units;           /* count cases of case_units units; empty in place */
    bool in_place;                              /* the cases read where they lie (OpenCaseBatch) */
    const unsigned char *rows;                  /* in place, the batch's first case */
    std::vector<unsigned char> kinds;
    std::vector<unsigned char> unit_is_string;  /* per unit of a case: 1 string, 0 number */
    std::vector<unsigned char> batch_is_string; /* the same for every unit of a batch; bytecode's only */
    std::vector<int32_t> unit_variable;         /* per unit of a case: the variable's index */
    int64_t capacity;                           /* cases per batch */
    int64_t count;                              /* cases in the batch */
    int64_t first_case;                         /* 0-based number of its first case */
    DataFault fault;
    bool finished;
};

/* Prepares to read the cases of a readable source. False with batch->fault set when
   the data can't be read at all. in_place, for a reader that takes each batch's cases
   through BatchRows alone, before the next: the uncompressed cases of bytes in memory
   are then read where they lie, with no room made for them nor copy. */
bool OpenCaseBatch(const ValuesSource *source, CaseBatch *batch, bool in_place = false);

/* Goes on from a place where the decoding can start afresh (unit_stream.h), or from the
   first case when start is NULL, as a batch that had read up to there would: the next
   batch read is the one from there on. */
void SeekCaseBatch(CaseBatch *batch, const GroupStart *start);

/* Reads the next batch; returns its count, 0 at the end (finished) or on damage (fault). */
int64_t NextCaseBatch(CaseBatch *batch);

void CloseCaseBatch(CaseBatch *batch);

/* Decoded cases as their reader sees them: count cases of the source's case_units units
   each, the first of them case first_case (0-based). A batch's own, or a copy's that
   was decoded ahead (batch_ring.h). */
struct CaseRows {
    const ValuesSource *source;
    const unsigned char *units;
    int64_t count;
    int64_t first_case;
    uint64_t reached = 0;   /* how far into the file the reading had come with them, for progress */
};

CaseRows BatchRows(const CaseBatch *batch);

/* Case i of the rows: the number of a numeric variable; the bytes of a string without
   trailing blanks (*length of them), in the file's encoding. scratch holds very long
   strings joined from their segments. */
double CaseNumber(const CaseRows *rows, int64_t i, const DictionaryVariable *variable);
const unsigned char *CaseString(const CaseRows *rows, int64_t i, const DictionaryVariable *variable,
                                std::string *scratch, size_t *length);

/* A run of a string's bytes in a case's units: its byte offset there and its length. */
struct StringPiece {
    uint64_t offset;
    uint64_t length;
};

/* The pieces of a string variable's value, in order, as CaseString joins them: each
   segment up to its units, the whole up to the variable's width. */
void StringPieces(const DictionaryVariable *variable, std::vector<StringPiece> *pieces);

#endif
