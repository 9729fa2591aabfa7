#include "interop_files.h"

#include <stdio.h>

#include <ostream>


enum {
    UNCOMPRESSED = 0,
    BYTECODE = 1,
    ZLIB = 2,
    NO_EARLY_PATTERN = 0,
    NO_STRAY_END_CODE = -1,
    /* Display parameters: a 16-byte extension header, then measure, width and
       alignment per variable; the first variable's width word. */
    DISPLAY_PARAMETERS = 11,
    FIRST_DISPLAY_WIDTH = 20,
    /* The 64-bit case count: a 16-byte header, a 64-bit 1, then the count. */
    CASE_COUNT_RECORD = 16,
    CASE_COUNT_FIELD = 24
};

/* Unit counts: a numeric or a string of up to 8 bytes is 1 unit, A20 is 3, A12 is 2,
   and A300 is a 255-byte segment (32 units) plus a 48-byte one (6). */
const InteropFile kInteropFiles[] = {
    {"pspp_small_compressed_weighted.sav", "pspp", 6, 6, BYTECODE, "freq", 45, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"pspp_small_uncompressed.sav", "pspp", 6, 6, UNCOMPRESSED, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"pspp_large_compressed.sav", "pspp", 5, 12345, BYTECODE, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"pspp_large_uncompressed_weighted.sav", "pspp", 5, 12345, UNCOMPRESSED, "w", 6, NO_EARLY_PATTERN, 0,
     NO_STRAY_END_CODE},
    {"pspp_zero_compressed.sav", "pspp", 5, 0, BYTECODE, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"pspp_zero_uncompressed_weighted.sav", "pspp", 5, 0, UNCOMPRESSED, "freq", 7, NO_EARLY_PATTERN, 0,
     NO_STRAY_END_CODE},
    {"pspp_999_cases.sav", "pspp", 1, 999, BYTECODE, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"pspp_display_width_999.sav", "pspp", 2, 2, BYTECODE, "", 0, DISPLAY_PARAMETERS, FIRST_DISPLAY_WIDTH,
     NO_STRAY_END_CODE},
    {"pspp_end_code_in_last_value.sav", "pspp", 1, 2, BYTECODE, "", 0, NO_EARLY_PATTERN, 0, 1},
    {"pspp_small_zcompressed_weighted.sav", "pspp", 6, 6, ZLIB, "freq", 45, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"readstat_small_zcompressed.zsav", "readstat", 6, 6, ZLIB, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"readstat_small_from_dta.sav", "readstat", 6, 6, BYTECODE, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"readstat_large_from_dta.sav", "readstat", 5, 12345, BYTECODE, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    {"readstat_999_cases.sav", "readstat", 1, 999, BYTECODE, "", 0, CASE_COUNT_RECORD, CASE_COUNT_FIELD,
     NO_STRAY_END_CODE},
    {"readstat_from_csv.sav", "readstat", 5, 5, BYTECODE, "", 0, NO_EARLY_PATTERN, 0, NO_STRAY_END_CODE},
    /* Through the library: id, city A20, note A300, score and the weight freq. */
    {"readstat_lib_compressed_weighted.sav", "readstat", 5, 5, BYTECODE, "freq", 44, NO_EARLY_PATTERN, 0,
     NO_STRAY_END_CODE},
    {"readstat_lib_uncompressed_weighted.sav", "readstat", 5, 10001, UNCOMPRESSED, "freq", 44, NO_EARLY_PATTERN, 0,
     NO_STRAY_END_CODE},
    {"readstat_lib_zero_compressed_weighted.sav", "readstat", 5, 0, BYTECODE, "freq", 44, NO_EARLY_PATTERN, 0,
     NO_STRAY_END_CODE},
    {"readstat_lib_zero_uncompressed.sav", "readstat", 5, 0, UNCOMPRESSED, "", 0, NO_EARLY_PATTERN, 0,
     NO_STRAY_END_CODE},
};
const size_t kInteropFileCount = sizeof kInteropFiles / sizeof kInteropFiles[0];

void PrintTo(const InteropFile &file, std::ostream *out)
{
    *out << file.name;
}

std::string InteropPath(const std::string &name)
{
    return std::string(MORVANIK_INTEROP_DIR) + "/" + name;
}

bool ReadWholeFile(const std::string &path, std::vector<unsigned char> *bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return false;
    bytes->clear();
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}
