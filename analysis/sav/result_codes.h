#ifndef MORVANIK_SAV_RESULT_CODES_H
#define MORVANIK_SAV_RESULT_CODES_H

/* The analysis's result codes, written once: the analysis returns them, and the window's
   string table keeps each failure's message under its code as the id (resources/resource.h
   takes its IDS_ERROR_* from here). So this header holds #defines and nothing else, which
   the resource compiler's preprocessor can read. */
#define SAV_OK 0
#define SAV_ERROR_OPEN 1
#define SAV_ERROR_SIZE 2
#define SAV_ERROR_READ 3
#define SAV_ERROR_MAGIC 4
#define SAV_ERROR_MAPPING 5
#define SAV_ERROR_VIEW 6
#define SAV_ERROR_NO_TERMINATION 7
#define SAV_ERROR_CRC 8
#define SAV_RESULT_COUNT 9
/* Stopped by the caller's progress hook: no fault of the file, and no message. */
#define SAV_CANCELLED (-1)

#endif
