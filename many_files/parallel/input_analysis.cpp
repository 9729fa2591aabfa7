#include "parallel/input_analysis.h"

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "compare/display_path.h"
#include "data/data_check.h"
#include "platform/console.h"
#include "platform/file_access.h"
#include "platform/file_identity.h"

const char kStandardInputName[] = "-";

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
    if (StreamFileSize(stdin, &size) && size <= SAV_LARGEST_FILE_SIZE)
        bytes->reserve((size_t)size + 1);
    for (;;) {
        size_t had = bytes->size();
        size_t room = kReadChunk;
        if (had + room > SAV_LARGEST_FILE_SIZE + 1)
            room = (size_t)(SAV_LARGEST_FILE_SIZE + 1 - had);
        /* Within what is reserved, while there is some left. */
        if (bytes->capacity() > had && bytes->capacity() - had < room)
            room = bytes->capacity() - had;
        bytes->resize(had + room);
        size_t got = fread(bytes->data() + had, 1, room, stdin);
        bytes->resize(had + got);
        if (bytes->size() > SAV_LARGEST_FILE_SIZE)
            return SAV_ERROR_SIZE;
        if (got < room)
            return ferror(stdin) ? SAV_ERROR_READ : SAV_OK;
    }
}

std::string ShownPath(const std::string &path)
{
    return IsStandardInput(path) ? path : DisplayPath(path.c_str());
}

int AnalyseInput(const std::string &path, SavAnalysis *analysis, DataCheck *check, std::vector<unsigned char> *room,
                 const SavProgress *progress, uint64_t *file_number, const SavFile *mapping, SavFile *kept)
{
    if (check != NULL)
        *check = DataCheck();
    SavAnalysisOptions options = {};
    std::vector<unsigned char> input;
    if (IsStandardInput(path)) {
        int code = ReadStandardInput(&input);
        if (code != SAV_OK)
            return code;
        options.reading = SAV_READ_BYTES;
        options.bytes = input.data();
        options.size = input.size();
    } else if (mapping != NULL) {
        options.reading = SAV_READ_MAPPING;
        options.mapping = mapping;
        if (file_number != NULL && *file_number == 0)
            *file_number = SavFileNumber(mapping);
    } else {
        options.reading = SAV_READ_SMALL_WHOLE;
        options.path = path.c_str();
        options.room = room;
        options.file_number = file_number;
        options.kept_mapping = kept;
    }
    options.data_check = check;
    options.progress = progress;
    int code = AnalyzeSav(&options, analysis);
    if (code != SAV_OK && check != NULL)
        *check = DataCheck();
    return code;
}
