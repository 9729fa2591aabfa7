#ifndef MORVANIK_OFFSET_FORMAT_H
#define MORVANIK_OFFSET_FORMAT_H

/* A file offset in the texts beside the report, in the report's own form ("file offset
   of begin data"): eight upper-case hexadecimal digits without a prefix, more past 4 GiB.
   The printf conversion of an unsigned long long, to join a format's literal. */
#define OFFSET_FORMAT "%08llX"

/* Room for the longest: sixteen digits and the terminating zero. */
enum { OFFSET_TEXT_SIZE = 17 };

#endif
