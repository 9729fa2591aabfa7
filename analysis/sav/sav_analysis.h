#ifndef MORVANIK_SAV_ANALYSIS_H
#define MORVANIK_SAV_ANALYSIS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "sav/result_codes.h"
#include "sav/sav_format.h"

enum {
    SAV_HEADER_COPY_SIZE = 173   /* read before mapping; the last 3 bytes are left out */
};


struct SavHeaderFacts {
    char product_name[SAV_PRODUCT_NAME_SIZE];
    int32_t case_units;
    int32_t compression;
    int32_t weight_index;
    int32_t case_count;
    bool zlib;                /* the magic is $FL3 */
    bool big_endian;          /* its words are big-endian (SavIsBigEndian) */
    char creation_date[SAV_CREATION_DATE_SIZE];
    char creation_time[SAV_CREATION_TIME_SIZE];
};

/* The facts of the header at bytes (size of them, read in place, so a caller on a mapping
   holds the fault guard); false, and nothing read, for bytes too short for a system file
   or without its magic. */
bool ReadSavHeaderFacts(const unsigned char *bytes, uint64_t size, SavHeaderFacts *facts);

struct SavAnalysis {
    uint32_t file_size;
    SavHeaderFacts header;
    uint32_t dictionary_length;
    uint32_t data_start;
    uint32_t data_length;
    int32_t tail_distance;
    uint32_t crc_header;
    uint32_t crc_dictionary;
    uint32_t crc_data;
    int32_t variable_count;
};

struct SavFile;
struct DataCheck;

/* How far the reading of a file has come, for a program that shows it and may stop
   it. advance is called on the thread that called AnalyzeSav, one call at a time, each
   time another SAV_PROGRESS_STEP bytes have been read, with the bytes read so far and
   the file's size; with the data check, the bytes that both the CRCs and the check have
   passed, told a few times a second too while the check goes on after the CRCs. When it
   returns false the reading and the check stop there and the analysis gives
   SAV_CANCELLED. */
struct SavProgress {
    bool (*advance)(uint64_t done, uint64_t size, void *context);
    void *context;
};
enum { SAV_PROGRESS_STEP = 64 * 1024 * 1024 };

/* How the analysis has the file's bytes. */
enum SavReading {
    SAV_READ_MAPPED,       /* the file at path, mapped */
    SAV_READ_SMALL_WHOLE,  /* the file at path, read whole into room when small (ReadSmallSavFile), else mapped */
    SAV_READ_MAPPING,      /* a file the caller opened and mapped (platform/file_access.h); the caller releases it */
    SAV_READ_BYTES         /* the whole file, size bytes, in memory the caller holds (a buffer, never a mapping:
                              they are read without the fault guard) */
};

/* What to analyse and how. Zero-initialised, it is the window's analysis of a mapped file. */
struct SavAnalysisOptions {
    SavReading reading;
    const char *path;            /* SAV_READ_MAPPED, SAV_READ_SMALL_WHOLE: UTF-8 on every system; on
                                    Windows of any length */
    const SavFile *mapping;      /* SAV_READ_MAPPING */
    const unsigned char *bytes;  /* SAV_READ_BYTES */
    uint64_t size;
    const SavProgress *progress; /* how far the reading has come, and a way to stop it; NULL for none */
    DataCheck *data_check;       /* also whether the data end where the file says (data/data_check.h); a
                                    mapping of a large file is checked on a thread of its own, beside the CRCs */
    std::vector<unsigned char> *room;   /* where SAV_READ_SMALL_WHOLE reads a small file, kept by a caller of
                                           many files from one to the next; NULL for memory of the call's own */
    uint64_t *file_number;       /* SAV_READ_MAPPED, SAV_READ_SMALL_WHOLE: where the number of the file opened
                                    on its volume is put (platform/file_identity.h, SavFileNumber), whatever the
                                    result, where *file_number is 0 yet; NULL: not asked */
    SavFile *kept_mapping;       /* SAV_READ_MAPPED, SAV_READ_SMALL_WHOLE: where the analysis mapped the file,
                                    the mapping is left here, whatever the result, for a caller that reads
                                    the file again and then releases it (SavFileRelease); its view stays
                                    NULL where none was made. NULL: released by the analysis */
};

/* The analysis: the one way into it. Bytecode or uncompressed ($FL2) and zlib ($FL3)
   files are analysed alike. Fills *analysis only when the result is SAV_OK, and
   *options->data_check is meaningful only then. */
int AnalyzeSav(const SavAnalysisOptions *options, SavAnalysis *analysis);

/* The steps every reader of a file by path takes. OpenSavFile opens path and learns
   its size, refusing a file smaller than SAV_MINIMUM_FILE_SIZE or larger than largest;
   MapSavFile maps what it opened. Each returns SAV_OK or the code of the step that
   failed; the caller releases file (SavFileRelease) whatever they return. */
int OpenSavFile(const char *path, uint64_t largest, SavFile *file);
int MapSavFile(const char *path, SavFile *file);

/* MapSavFile for a reader that tells how far it has come: the view's pages read as it
   goes (SavFileMapInSteps). */
int MapSavFileInSteps(const char *path, SavFile *file);

/* The code of the analysis for what a step of the platform's file access gave (a
   FileAccessStatus): the platform says what failed, the analysis names the error. */
int SavCodeOfFileAccess(int status);

/* True when the file at path is small enough to be read whole rather than mapped, with
   *code SAV_OK and its bytes in *bytes; true too, with *code the failure, when it can't
   be opened or read (the failures the mapping analysis would give); false, with *code
   SAV_OK, when it is to be mapped. file_number as SavAnalysisOptions's. */
bool ReadSmallSavFile(const char *path, std::vector<unsigned char> *bytes, int *code,
                      uint64_t *file_number = NULL);

/* True when the header's layout code (offset 64, 2 or 3) reads so only with its bytes
   swapped: a file written on a big-endian system, every word of it in that order. */
bool SavIsBigEndian(const unsigned char *header, uint64_t size);

/* "ERROR n  ..." for codes 1 to 8; an empty text for anything else. */
const char *SavResultMessage(int code);

#endif
