#include "parallel/input_analysis.h"

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "compare/display_path.h"
#include "data/data_check.h"
#include "platform/console.h"
#include "platform/file_access.h"

const char kStandardInputName[] = "-";

/* The largest file the format's 32-bit offsets describe. */
static const uint64_t kLargestInput = 0xFFFFFFFFu;
static const size_t kReadChunk = 1u << 20;

bool IsStandardInput(const std::string &path)
{
    return path == kStandardInputName;
}

/* Reads standard input to its end. SAV_ERROR_SIZE as soon as it passes the largest size,
   without holding more than that; SAV_ERROR_READ when reading fails. */
static int ReadStandardInput(std::vector<unsigned char> *bytes)
{
    UseBinaryStream(stdin);
    /* A redirect from a file tells its size: room for all of it at once, so that a large
       file is not held twice while the buffer grows. */
    uint64_t size = 0;
    if (StreamFileSize(stdin, &size) && size <= kLargestInput)
        bytes->reserve((size_t)size + 1);
    for (;;) {
        size_t had = bytes->size();
        size_t room = kReadChunk;
        if (had + room > kLargestInput + 1)
            room = (size_t)(kLargestInput + 1 - had);
        /* Within what is reserved, while there is some left. */
        if (bytes->capacity() > had && bytes->capacity() - had < room)
            room = bytes->capacity() - had;
        bytes->resize(had + room);
        size_t got = fread(bytes->data() + had, 1, room, stdin);
        bytes->resize(had + got);
        if (bytes->size() > kLargestInput)
            return SAV_ERROR_SIZE;
        if (got < room)
            return ferror(stdin) ? SAV_ERROR_READ : SAV_OK;
    }
}

std::string ShownPath(const std::string &path)
{
    return IsStandardInput(path) ? path : DisplayPath(path.c_str());
}

/*
 * Mapping a file takes the process's address-space lock for writing, and unmapping it
 * interrupts every core that runs one of the process's threads: for a file of a few pages
 * that costs more than reading it, and it makes the jobs of -j wait for one another, so a
 * folder of small files went no faster on many cores than on one. Such a file is read
 * whole instead; the analysis of its bytes is the same.
 */
static const uint64_t kLargestFileRead = 64u << 10;

bool ReadSmallFile(const std::string &path, std::vector<unsigned char> *bytes, int *code)
{
    SavFile file = {};
    *code = SavCodeOfFileAccess(SavFileOpen(path.c_str(), &file));
    if (*code == SAV_OK)
        *code = SavCodeOfFileAccess(SavFileGetSize(&file));
    bool small = *code != SAV_OK || file.size <= kLargestFileRead;
    if (*code == SAV_OK && small) {
        bytes->resize((size_t)file.size);
        *code = SavCodeOfFileAccess(SavFileReadStart(&file, bytes->data(), (uint32_t)file.size));
    }
    SavFileRelease(&file);
    return small;
}

/* True, with *code the result, when the file at path was small enough to read whole
   and was analysed from its bytes; false when it is to be mapped. */
static bool AnalyseSmallFile(const std::string &path, SavAnalysis *analysis, DataCheck *check,
                             std::vector<unsigned char> *room, int *code)
{
    std::vector<unsigned char> own;
    std::vector<unsigned char> &bytes = room != NULL ? *room : own;
    bool small = ReadSmallFile(path, &bytes, code);
    if (*code != SAV_OK || !small)
        return small;
    *code = AnalyzeSavBytes(bytes.data(), bytes.size(), analysis);
    if (*code == SAV_OK && check != NULL)
        CheckDataEndOfBytes(bytes.data(), bytes.size(), check);
    return true;
}

int AnalyseInput(const std::string &path, SavAnalysis *analysis, DataCheck *check, std::vector<unsigned char> *room)
{
    if (check != NULL)
        *check = DataCheck();
    int small_code = SAV_OK;
    if (!IsStandardInput(path) && AnalyseSmallFile(path, analysis, check, room, &small_code))
        return small_code;
    if (!IsStandardInput(path) && check != NULL) {
        int code = AnalyzeSavFileCheckingData(path.c_str(), analysis, check);
        if (code != SAV_OK)
            *check = DataCheck();
        return code;
    }
    if (!IsStandardInput(path))
        return AnalyzeSavFile(path.c_str(), analysis);
    std::vector<unsigned char> bytes;
    int code = ReadStandardInput(&bytes);
    if (code != SAV_OK)
        return code;
    code = AnalyzeSavBytes(bytes.data(), bytes.size(), analysis);
    if (code == SAV_OK && check != NULL)
        CheckDataEndOfBytes(bytes.data(), bytes.size(), check);
    return code;
}
