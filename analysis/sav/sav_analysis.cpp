#include "sav/sav_analysis.h"

#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "crc/crc32.h"
#include "data/data_check.h"
#include "platform/fault_guard.h"
#include "platform/file_access.h"
#include "platform/file_identity.h"
#include "platform/threads_at_once.h"
#include "sav/byte_reader.h"
#include "sav/layout_walk.h"
#include "sav/result_messages.h"
#include "sav/termination_scan.h"
#include "sav/test_seams.h"

#ifdef MORVANIK_TEST_SEAMS
void (*g_after_map_seam)(const char *path) = NULL;
#endif

/* The end-of-data code is looked for in the last 8 bytes: a command group's. */
enum { END_OF_DATA_SEARCH = 8 };

static const char *const kResultMessages[SAV_RESULT_COUNT] = {
    "",
    SAV_MESSAGE_OPEN,
    SAV_MESSAGE_SIZE,
    SAV_MESSAGE_READ,
    SAV_MESSAGE_MAGIC,
    SAV_MESSAGE_MAPPING,
    SAV_MESSAGE_VIEW,
    SAV_MESSAGE_NO_TERMINATION,
    SAV_MESSAGE_CRC,
};

const char *SavResultMessage(int code)
{
    if (code <= SAV_OK || code >= SAV_RESULT_COUNT)
        return kResultMessages[SAV_OK];
    return kResultMessages[code];
}

/* The facts come from the copy read before mapping, at offsets fixed inside it, so
   none of these reads can fail. */
static_assert(SAV_OFFSET_CREATION_TIME + SAV_CREATION_TIME_SIZE <= SAV_HEADER_COPY_SIZE,
              "the header facts lie inside the header copy");

static bool HasZlibMagic(const unsigned char *header_copy)
{
    return memcmp(header_copy + SAV_OFFSET_MAGIC, SAV_MAGIC_ZLIB, SAV_MAGIC_SIZE) == 0;
}

bool SavIsBigEndian(const unsigned char *header, uint64_t size)
{
    int32_t code = 0;
    ReadI32At(header, size, SAV_OFFSET_LAYOUT_CODE, &code);
    return code == SAV_LAYOUT_CODE_SWAPPED_2 || code == SAV_LAYOUT_CODE_SWAPPED_3;
}

static void ReadHeaderFacts(const unsigned char *header_copy, SavHeaderFacts *facts)
{
    const uint64_t size = SAV_HEADER_COPY_SIZE;
    bool big = SavIsBigEndian(header_copy, size);
    facts->big_endian = big;
    ByteReader product = MakeByteReader(header_copy, size, SAV_OFFSET_PRODUCT_NAME);
    ReadBytes(&product, facts->product_name, sizeof facts->product_name);
    ReadI32InAt(header_copy, size, SAV_OFFSET_CASE_UNITS, big, &facts->case_units);
    ReadI32InAt(header_copy, size, SAV_OFFSET_COMPRESSION, big, &facts->compression);
    ReadI32InAt(header_copy, size, SAV_OFFSET_WEIGHT_INDEX, big, &facts->weight_index);
    ReadI32InAt(header_copy, size, SAV_OFFSET_CASE_COUNT, big, &facts->case_count);
    ByteReader stamp = MakeByteReader(header_copy, size, SAV_OFFSET_CREATION_DATE);
    ReadBytes(&stamp, facts->creation_date, sizeof facts->creation_date);
    ReadBytes(&stamp, facts->creation_time, sizeof facts->creation_time);
    facts->zlib = HasZlibMagic(header_copy);
}

static bool HasMagic(const unsigned char *header_copy);

bool ReadSavHeaderFacts(const unsigned char *bytes, uint64_t size, SavHeaderFacts *facts)
{
    if (size < SAV_MINIMUM_FILE_SIZE || !HasMagic(bytes))
        return false;
    ReadHeaderFacts(bytes, facts);
    return true;
}

/*
 * Visits case_units variable records and counts those that aren't continuations.
 * The dictionary is trusted no further than the file: a record that would be read
 * past the end, a negative label length, or a walk that passes the start of the
 * data all give 0. Positions are 64-bit so no record can wrap them around.
 */
static int32_t CountVariables(const unsigned char *bytes, uint64_t size, bool big, int32_t case_units,
                              uint64_t data_start)
{
    if (case_units <= 0)
        return 0;
    int32_t count = case_units;
    uint64_t record = SAV_HEADER_SIZE;
    for (int32_t round = 0; round < case_units; round++) {
        int32_t width;
        if (!ReadI32InAt(bytes, size, record + SAV_VARIABLE_OFFSET_WIDTH, big, &width))
            return 0;
        if (width == SAV_CONTINUATION_WIDTH) {
            count--;
            record += SAV_VARIABLE_FIXED_SIZE;
        } else {
            int32_t label_flag;
            int32_t missing_count;
            if (!ReadI32InAt(bytes, size, record + SAV_VARIABLE_OFFSET_LABEL_FLAG, big, &label_flag) ||
                !ReadI32InAt(bytes, size, record + SAV_VARIABLE_OFFSET_MISSING_COUNT, big, &missing_count))
                return 0;
            uint64_t label_part = 0;
            if (label_flag == 1) {
                int32_t label_length;
                if (!ReadI32InAt(bytes, size, record + SAV_VARIABLE_OFFSET_LABEL_LENGTH, big, &label_length) ||
                    label_length < 0)
                    return 0;
                uint64_t padded = ((uint64_t)label_length + SAV_LABEL_ALIGNMENT - 1) / SAV_LABEL_ALIGNMENT;
                label_part = padded * SAV_LABEL_ALIGNMENT + SAV_WORD_SIZE;
            }
            int64_t missing = missing_count;
            uint64_t missing_part = (uint64_t)(missing < 0 ? -missing : missing) * SAV_VALUE_SIZE;
            record += missing_part + label_part + SAV_VARIABLE_FIXED_SIZE;
        }
        /* The next record's width word lies past the start of the data. */
        if (record + SAV_VARIABLE_OFFSET_WIDTH > data_start)
            return 0;
    }
    return count;
}

enum { REGION_HEADER, REGION_DICTIONARY, REGION_DATA, REGION_COUNT };

/* One pass over the file's bytes from the termination scan on, under the fault guard.
   It owns nothing, so the guard may abandon it at any read. */
struct MappedRun {
    const unsigned char *bytes;
    uint32_t size;
    const unsigned char *header_copy;
    const SavProgress *progress;
    bool mapped;          /* the bytes are a view, whose pages are read ahead of each step */
    SavAnalysis result;
    SavLayout layout;
    int code;
};

/*
 * The running total of the unprocessed counts: it starts at the file size and each CRC
 * run's count is taken from it; a total that ends elsewhere is the CRC read error.
 * Crc32Region, handed bytes, feeds every one of them through the register, so after
 * runs that came to their end the total always ends at the file size and this check
 * can't fail. It stays as the statement of when a run counts as complete. The runs
 * that don't come to their end are those the fault guard abandons, and AnalyzeMapped
 * gives them the CRC read error itself.
 */
static int CheckUnprocessed(uint32_t size, const uint32_t unprocessed[REGION_COUNT])
{
    uint64_t total = size;
    for (int region = 0; region < REGION_COUNT; region++)
        total -= unprocessed[region];
    return total == size ? SAV_OK : SAV_ERROR_CRC;
}

/* The CRC of a region fed in steps, each followed by the progress report; false when
   the report asks to stop. */
static bool Crc32Reported(const MappedRun *run, uint32_t start, uint32_t length, uint32_t *crc)
{
    uint32_t reg = Crc32Start();
    for (uint32_t fed = 0; fed < length;) {
        uint32_t step = length - fed < SAV_PROGRESS_STEP ? length - fed : (uint32_t)SAV_PROGRESS_STEP;
        if (run->mapped)
            SavViewPrefetch(run->bytes, run->size, (uint64_t)start + fed, step);
        reg = Crc32Continue(reg, run->bytes + start + fed, step);
        fed += step;
        if (!run->progress->advance((uint64_t)start + fed, run->size, run->progress->context))
            return false;
    }
    *crc = Crc32Finish(reg, length);
    return true;
}

static void RunMapped(void *context)
{
    MappedRun *run = (MappedRun *)context;
    const unsigned char *bytes = run->bytes;
    uint32_t size = run->size;
    uint32_t termination;
    bool big = SavIsBigEndian(run->header_copy, SAV_HEADER_COPY_SIZE);
    if (!FindTerminationRecordIn(bytes, size, SAV_HEADER_SIZE, big, &termination)) {
        run->code = SAV_ERROR_NO_TERMINATION;
        return;
    }

    SavAnalysis *result = &run->result;
    result->file_size = size;
    ReadHeaderFacts(run->header_copy, &result->header);
    result->data_start = termination + SAV_TERMINATION_SIZE;
    result->dictionary_length = result->data_start - SAV_HEADER_SIZE;

    uint32_t data_end = size - 1;
    /* The search asks the mapped file, not the header copy, whether it is compressed. */
    int32_t compression = 0;
    ReadI32InAt(bytes, size, SAV_OFFSET_COMPRESSION, big, &compression);
    if (compression == SAV_COMPRESSION_BYTECODE) {
        for (uint32_t back = 1; back <= END_OF_DATA_SEARCH; back++) {
            ByteReader tail = MakeByteReader(bytes, size, size - back);
            uint8_t byte = 0;
            if (ReadU8(&tail, &byte) && byte == SAV_COMMAND_END) {
                data_end = size - back;
                result->tail_distance = (int32_t)(back - 1);
                break;
            }
        }
    }
    /* The bytes searched never reach before the termination record, which holds no 252. */
    result->data_length = data_end + 1 - result->data_start;

    const uint32_t region_start[REGION_COUNT] = {0, SAV_HEADER_SIZE, result->data_start};
    const uint32_t region_length[REGION_COUNT] = {SAV_HEADER_SIZE, result->dictionary_length, result->data_length};
    uint32_t crc[REGION_COUNT];
    uint32_t unprocessed[REGION_COUNT];
    for (int region = 0; region < REGION_COUNT; region++) {
        if (run->progress == NULL) {
            crc[region] = Crc32Region(bytes + region_start[region], region_length[region], &unprocessed[region]);
        } else if (!Crc32Reported(run, region_start[region], region_length[region], &crc[region])) {
            run->code = SAV_CANCELLED;
            return;
        } else {
            unprocessed[region] = 0;
        }
    }
    result->crc_header = crc[REGION_HEADER];
    result->crc_dictionary = crc[REGION_DICTIONARY];
    result->crc_data = crc[REGION_DATA];
    run->code = CheckUnprocessed(size, unprocessed);
    if (run->code != SAV_OK)
        return;

    result->variable_count = CountVariables(bytes, size, big, result->header.case_units, result->data_start);
    WalkSavLayout(bytes, size, big, &run->layout);
}

/* Case sizes that say nothing of the records: older ReadStat releases write 0, -1 is
   "unknown"; the variable records are counted instead. */
static bool CaseSizeUnknown(int32_t case_units)
{
    return case_units == 0 || case_units == -1;
}

/* The second walk, of the variable records against 7.14's table, under the guard. */
struct JoinRun {
    const unsigned char *bytes;
    uint32_t size;
    bool big_endian;
    const SavLayout *layout;
    const SavVeryLongWidth *widths;
    size_t count;
    int32_t variables;
};

static void RunJoin(void *context)
{
    JoinRun *run = (JoinRun *)context;
    run->variables = CountJoinedVariables(run->bytes, run->size, run->big_endian, run->layout, run->widths, run->count);
}

/*
 * The count as SPSS and PSPP give it, where the count walk's differs: a very long
 * string that 7.14 names is one variable, not one per segment; a file whose case size
 * says nothing is counted from its variable records. Every other file keeps the count
 * walk's. 7.14's bytes are copied out and parsed outside the guard, which owns nothing.
 * False when a mapped byte couldn't be read.
 */
static bool CountAsThePackages(const MappedRun *run, bool mapped, int32_t *count)
{
    const SavLayout *layout = &run->layout;
    bool unknown = CaseSizeUnknown(run->result.header.case_units);
    if (unknown)
        *count = layout->parts;
    if ((!unknown && *count != layout->parts) || layout->parts == 0 || layout->very_long_length == 0)
        return true;
    std::vector<unsigned char> text((size_t)layout->very_long_length);
    uint64_t fault_offset = 0;
    if (!mapped)
        memcpy(text.data(), run->bytes + layout->very_long_offset, text.size());
    else if (!CopyWithFaultGuard(run->bytes, run->size, layout->very_long_offset, text.data(), text.size(),
                                 &fault_offset))
        return false;
    std::vector<SavVeryLongWidth> widths(MostVeryLongWidths(text.size()));
    size_t entries = ParseVeryLongWidths(text.data(), text.size(), widths.data());
    JoinRun join = {run->bytes, run->size, run->result.header.big_endian, layout, widths.data(), entries, 0};
    if (!mapped)
        RunJoin(&join);
    else if (!RunWithFaultGuard(run->bytes, run->size, RunJoin, &join, &fault_offset))
        return false;
    *count = join.variables;
    return true;
}

/* Steps from the termination scan on, over the whole file in memory: mapped by the
   path form (mapped true), handed over by the span form. Bytes in the caller's own
   memory can't lose a page, so they are read without the guard and what it costs. */
static int AnalyzeMapped(const unsigned char *bytes, uint32_t size, const unsigned char *header_copy, bool mapped,
                         const SavProgress *progress, SavAnalysis *analysis)
{
    MappedRun run;
    memset(&run, 0, sizeof run);
    run.progress = progress;
    run.mapped = mapped;
    run.bytes = bytes;
    run.size = size;
    run.header_copy = header_copy;
    run.code = SAV_OK;
    /*
     * A fault abandons the run at the read that met a lost page. Whichever step that read
     * belonged to (the termination scan, the end-of-data search, a CRC, the variable
     * count), the file's bytes could not all be read, and that is the CRC read error.
     * Where the fault was, and which bytes were left unfed, can't change the code, so
     * they aren't counted.
     */
    uint64_t fault_offset = 0;
    if (!mapped)
        RunMapped(&run);
    else if (!RunWithFaultGuard(bytes, size, RunMapped, &run, &fault_offset))
        run.code = SAV_ERROR_CRC;
    if (run.code == SAV_OK && !CountAsThePackages(&run, mapped, &run.result.variable_count))
        run.code = SAV_ERROR_CRC;
    if (run.code == SAV_OK)
        *analysis = run.result;
    return run.code;
}

static bool IsTooSmallOrLarge(uint64_t size)
{
    return size < SAV_MINIMUM_FILE_SIZE || size > SAV_LARGEST_FILE_SIZE;
}

static bool HasMagic(const unsigned char *header_copy)
{
    return memcmp(header_copy + SAV_OFFSET_MAGIC, SAV_MAGIC, SAV_MAGIC_SIZE) == 0 || HasZlibMagic(header_copy);
}

int SavCodeOfFileAccess(int status)
{
    switch (status) {
    case FILE_ACCESS_OK:
        return SAV_OK;
    case FILE_ACCESS_NOT_OPENED:
        return SAV_ERROR_OPEN;
    case FILE_ACCESS_SIZE_UNKNOWN:
        return SAV_ERROR_SIZE;
    case FILE_ACCESS_NOT_MAPPABLE:
        return SAV_ERROR_MAPPING;
    case FILE_ACCESS_NO_VIEW:
        return SAV_ERROR_VIEW;
    default:
        return SAV_ERROR_READ;
    }
}

int OpenSavFile(const char *path, uint64_t largest, SavFile *file)
{
    int code = SavCodeOfFileAccess(SavFileOpen(path, file));
    if (code == SAV_OK)
        code = SavCodeOfFileAccess(SavFileGetSize(file));
    if (code == SAV_OK && (file->size < SAV_MINIMUM_FILE_SIZE || file->size > largest))
        code = SAV_ERROR_SIZE;
    return code;
}

static int MapSavFileWith(const char *path, SavFile *file, bool in_steps)
{
    int code = SavCodeOfFileAccess(in_steps ? SavFileMapInSteps(file) : SavFileMap(file));
#ifdef MORVANIK_TEST_SEAMS
    if (code == SAV_OK && g_after_map_seam != NULL)
        g_after_map_seam(path);
#else
    (void)path;
#endif
    return code;
}

int MapSavFile(const char *path, SavFile *file)
{
    return MapSavFileWith(path, file, false);
}

int MapSavFileInSteps(const char *path, SavFile *file)
{
    return MapSavFileWith(path, file, true);
}

/*
 * Mapping a file takes the process's address-space lock for writing, and unmapping it
 * interrupts every core that runs one of the process's threads: for a file of a few pages
 * that costs more than reading it, and it makes the jobs of -j wait for one another, so a
 * folder of small files went no faster on many cores than on one. Such a file is read
 * whole instead; the analysis of its bytes is the same.
 */
static const uint64_t kLargestFileRead = 64u << 10;

/* A large file read in small-whole mode is opened twice: its number is asked once. */
static void TellFileNumber(const SavFile *file, uint64_t *number)
{
    if (number != NULL && *number == 0)
        *number = SavFileNumber(file);
}

bool ReadSmallSavFile(const char *path, std::vector<unsigned char> *bytes, int *code, uint64_t *file_number)
{
    SavFile file = {};
    *code = SavCodeOfFileAccess(SavFileOpen(path, &file));
    TellFileNumber(&file, file_number);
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

/* Starting and joining a thread costs tens of microseconds, as long as the CRCs of a
   file of some hundred kilobytes take: a smaller file is checked after its CRCs, on the
   same thread, so that a folder of many small files isn't slowed down by the check. */
static const uint64_t kSmallestFileCheckedBeside = 1u << 20;

/* How often the caller hears how far a check has come that goes on after the CRCs. */
static const int kCheckWaitMilliseconds = 100;

/*
 * The data check beside the CRCs over the same bytes. The caller's hook hears from the
 * CRCs' thread alone, of the bytes both have passed, so it is told one call at a time
 * and its figures never go back; when it asks to stop, the check stops at its next step.
 */
struct BesideCheck {
    DataCheck *check = NULL;
    const unsigned char *view = NULL;
    uint64_t size = 0;
    bool mapped = false;
    const SavProgress *progress = NULL;   /* the caller's */
    SavProgress told = {NULL, NULL};      /* what the CRCs tell: the caller's, or TellBoth */
    DataCheckProgress walk;
    std::atomic<bool> finished{false};
    bool stopped = false;                 /* the caller's hook asked to stop */
    std::mutex lock;
    std::condition_variable ended;
    std::thread thread;
};

static bool TellBoth(uint64_t done, uint64_t size, void *context)
{
    BesideCheck *beside = (BesideCheck *)context;
    uint64_t checked = beside->finished.load() ? size : beside->walk.passed.load();
    if (!beside->progress->advance(done < checked ? done : checked, size, beside->progress->context)) {
        beside->stopped = true;
        beside->walk.stop.store(true);
    }
    return !beside->stopped;
}

static void RunCheck(BesideCheck *beside, DataCheckProgress *progress)
{
    DataCheckOptions options;
    options.mapped = beside->mapped;
    options.progress = progress;
    CheckDataEnd(beside->view, beside->size, &options, beside->check);
}

static void CheckBeside(BesideCheck *beside)
{
    RunCheck(beside, &beside->walk);
    std::lock_guard<std::mutex> hold(beside->lock);
    beside->finished.store(true);
    beside->ended.notify_all();
}

static void StartCheck(const unsigned char *view, uint64_t size, bool mapped, DataCheck *check,
                       const SavProgress *progress, BesideCheck *beside)
{
    beside->check = check;
    beside->view = view;
    beside->size = size;
    beside->mapped = mapped;
    beside->progress = progress;
    if (progress != NULL)
        beside->told = *progress;
    if (check == NULL || size < kSmallestFileCheckedBeside)
        return;
    if (!StartThread(&beside->thread, [beside] { CheckBeside(beside); })) {
        /* no thread to spare: the check is left out, the report is not */
        return;
    }
    if (progress != NULL) {
        beside->told.advance = TellBoth;
        beside->told.context = beside;
    }
}

/* The code of the analysis once the check has ended too: a check stopped by the caller's
   hook stops the analysis; one that no longer matters is stopped. */
static int FinishCheck(BesideCheck *beside, int code)
{
    if (beside->check != NULL && beside->size < kSmallestFileCheckedBeside)
        RunCheck(beside, NULL);
    if (!beside->thread.joinable())
        return code;
    if (code != SAV_OK)
        beside->walk.stop.store(true);
    std::unique_lock<std::mutex> hold(beside->lock);
    while (!beside->finished.load()) {
        beside->ended.wait_for(hold, std::chrono::milliseconds(kCheckWaitMilliseconds));
        if (code == SAV_OK && beside->progress != NULL && !beside->stopped) {
            hold.unlock();
            TellBoth(beside->size, beside->size, beside);
            hold.lock();
        }
    }
    hold.unlock();
    beside->thread.join();
    return code == SAV_OK && beside->stopped ? SAV_CANCELLED : code;
}

static const SavProgress *ToldProgress(const BesideCheck *beside)
{
    return beside->told.advance != NULL ? &beside->told : NULL;
}

static int AnalyzeMappedFile(const SavFile *file, const unsigned char *header_copy, const SavAnalysisOptions *options,
                             SavAnalysis *analysis)
{
    BesideCheck beside;
    StartCheck(file->view, file->size, true, options->data_check, options->progress, &beside);
    int code = AnalyzeMapped(file->view, (uint32_t)file->size, header_copy, true, ToldProgress(&beside), analysis);
    return FinishCheck(&beside, code);
}

static int AnalyzeBytes(const unsigned char *bytes, uint64_t size, const SavAnalysisOptions *options,
                        SavAnalysis *analysis)
{
    if (bytes == NULL || IsTooSmallOrLarge(size))
        return SAV_ERROR_SIZE;
    if (!HasMagic(bytes))
        return SAV_ERROR_MAGIC;
    BesideCheck beside;
    StartCheck(bytes, size, false, options->data_check, options->progress, &beside);
    int code = AnalyzeMapped(bytes, (uint32_t)size, bytes, false, ToldProgress(&beside), analysis);
    return FinishCheck(&beside, code);
}

static int AnalyzeFile(const char *path, const SavAnalysisOptions *options, SavAnalysis *analysis)
{
    SavFile file = {};
    unsigned char header_copy[SAV_HEADER_COPY_SIZE];
    int code = OpenSavFile(path, SAV_LARGEST_FILE_SIZE, &file);
    TellFileNumber(&file, options->file_number);
    /* The header facts come from a copy read before mapping, and it has always been
       173 bytes: the last 3 of the header, the end of its file label, hold no fact.
       A file that can't give them stops with the read error before it is mapped. */
    if (code == SAV_OK)
        code = SavCodeOfFileAccess(SavFileReadStart(&file, header_copy, sizeof header_copy));
    if (code == SAV_OK && !HasMagic(header_copy))
        code = SAV_ERROR_MAGIC;
    if (code == SAV_OK)
        code = MapSavFileWith(path, &file, options->progress != NULL);
    if (code == SAV_OK)
        code = AnalyzeMappedFile(&file, header_copy, options, analysis);
    if (options->kept_mapping != NULL && file.view != NULL) {
        *options->kept_mapping = file;
        return code;
    }
    SavFileRelease(&file);
    return code;
}

static int AnalyzeSmallFile(const char *path, const SavAnalysisOptions *options, SavAnalysis *analysis)
{
    std::vector<unsigned char> own;
    std::vector<unsigned char> &bytes = options->room != NULL ? *options->room : own;
    int code = SAV_OK;
    if (!ReadSmallSavFile(path, &bytes, &code, options->file_number))
        return AnalyzeFile(path, options, analysis);
    if (code != SAV_OK)
        return code;
    return AnalyzeBytes(bytes.data(), bytes.size(), options, analysis);
}

static int AnalyzeCallersMapping(const SavFile *file, const SavAnalysisOptions *options, SavAnalysis *analysis)
{
    if (file == NULL || file->view == NULL || IsTooSmallOrLarge(file->size))
        return SAV_ERROR_SIZE;
    unsigned char header_copy[SAV_HEADER_COPY_SIZE];
    uint64_t fault_offset = 0;
    if (!CopyWithFaultGuard(file->view, file->size, 0, header_copy, sizeof header_copy, &fault_offset))
        return SAV_ERROR_READ;
    if (!HasMagic(header_copy))
        return SAV_ERROR_MAGIC;
    return AnalyzeMappedFile(file, header_copy, options, analysis);
}

int AnalyzeSav(const SavAnalysisOptions *options, SavAnalysis *analysis)
{
    if (options->data_check != NULL)
        *options->data_check = DataCheck();
    switch (options->reading) {
    case SAV_READ_MAPPED:
        return AnalyzeFile(options->path, options, analysis);
    case SAV_READ_SMALL_WHOLE:
        return AnalyzeSmallFile(options->path, options, analysis);
    case SAV_READ_MAPPING:
        return AnalyzeCallersMapping(options->mapping, options, analysis);
    case SAV_READ_BYTES:
        return AnalyzeBytes(options->bytes, options->size, options, analysis);
    }
    return SAV_ERROR_OPEN;
}
