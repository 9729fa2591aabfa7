#ifndef MORVANIK_SAV_RESULT_MESSAGES_H
#define MORVANIK_SAV_RESULT_MESSAGES_H

/* The messages of the analysis result codes 1 to 8, written once: SavResultMessage
   gives them, and the window's string table (resources/morvanik.rc) takes them from
   here through the resource compiler's preprocessor. So this header holds string
   literals and nothing else, which that preprocessor can read. */
#define SAV_MESSAGE_OPEN "ERROR 1  File open error"
#define SAV_MESSAGE_SIZE "ERROR 2  Not a SPSS file"
#define SAV_MESSAGE_READ "ERROR 3  File read error"
#define SAV_MESSAGE_MAGIC "ERROR 4  Seems not to be a SPSS file"
#define SAV_MESSAGE_MAPPING "ERROR 5  Unable to create file mapping"
#define SAV_MESSAGE_VIEW "ERROR 6  Unable to map view of file"
#define SAV_MESSAGE_NO_TERMINATION "ERROR 7  Corrupt file: dictionary termination record not found"
#define SAV_MESSAGE_CRC "ERROR 8  File read error while computing CRC32"

#endif
