#ifndef MORVANIK_DATA_FAULT_H
#define MORVANIK_DATA_FAULT_H

#include <stdint.h>

/* What stopped the reading of the case data; each is damage, none a difference in
   the values. */
enum DataFaultKind {
    DATA_FAULT_NONE = 0,
    DATA_FAULT_LAYOUT,           /* the header's facts can't describe any data */
    DATA_FAULT_READ,             /* the mapped bytes could not be read */
    DATA_FAULT_CUT_UNIT,         /* the data end inside an 8-byte unit */
    DATA_FAULT_CUT_GROUP,        /* a bytecode command group cut short */
    DATA_FAULT_CUT_CASE,         /* the data end inside a case */
    DATA_FAULT_FEWER_CASES,      /* the data end before the case count given */
    DATA_FAULT_MORE_CASES,       /* cases beyond the case count given */
    DATA_FAULT_ZLIB_HEADER,
    DATA_FAULT_ZLIB_TRAILER,
    DATA_FAULT_ZLIB_DESCRIPTOR,
    DATA_FAULT_ZLIB_BLOCK,       /* a block that doesn't inflate to its stated size */
    DATA_FAULT_UNIT_KIND,        /* a numeric command in a string unit, or spaces in a number */
    DATA_FAULT_MEMORY
};

enum { DATA_FAULT_TEXT_SIZE = 200 };

struct DataFault {
    int kind;                 /* a DataFaultKind */
    int64_t case_number;      /* 1-based case the fault lies in, 0 when none applies */
    uint64_t offset;          /* file offset of the fault; for zlib data, of its block */
    int32_t block;            /* 0-based zlib block, -1 when none applies */
    char text[DATA_FAULT_TEXT_SIZE];   /* what is wrong, in words, with the numbers */
};

/* A fault of kind at offset, with its text formatted from format and what follows. */
void SetDataFault(DataFault *fault, int kind, int64_t case_number, uint64_t offset, int32_t block,
                  const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 6, 7)))
#endif
    ;

#endif
