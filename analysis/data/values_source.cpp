/*
 * Three ways to open a source, from a path, from bytes in memory or from a mapping the caller
 * holds, meet in the same last two steps: the dictionary is read, then DescribeDictionary derives
 * the data's layout, the strings' encoding and readable from it. So readable has to be looked at
 * even after a successful opening. Only a source opened by path owns its file, and
 * CloseValuesSource releases the file on that ground alone.
 */
#include "data/values_source.h"

#include "dictionary/text_encoding.h"
#include "sav/sav_analysis.h"

DataLayout DataLayoutOf(const SavDictionary *dictionary, uint64_t file_size)
{
    const DictionaryFacts *facts = &dictionary->facts;
    DataLayout layout;
    layout.compression = facts->compression;
    layout.bias = facts->bias;
    layout.data_start = dictionary->structural_end;
    layout.file_size = file_size;
    layout.case_units = dictionary->case_units;
    layout.case_count = facts->case_count;
    layout.big_endian = facts->big_endian;
    // A negative count in the header means that it has none. With -1 there and 5000 in the 64-bit
    // count the layout gets 5000; a header count of 0 or more is kept even if the two differ.
    if (layout.case_count < 0 && facts->has_case_count64 && facts->case_count64 >= 0)
        layout.case_count = facts->case_count64;
    // Whatever negative count is left becomes -1, so the layout has one value for an unknown
    // count.
    if (layout.case_count < 0)
        layout.case_count = -1;
    return layout;
}

static void DescribeDictionary(uint64_t size, ValuesSource *source)
{
    source->layout = DataLayoutOf(&source->dictionary, size);
    source->encoding = FileEncoding(&source->dictionary.facts);
    source->readable = source->dictionary.stop == DICTIONARY_COMPLETE;
    if (!source->readable)
        source->problem = "its dictionary could not be read: " + source->dictionary.stop_reason;
}

/* The values need the variables, not the records' checksums that a listing shows;
   a comparison matches variables by the name index. */
static const DictionaryReading kValuesReading = {false, true};
const DictionaryReading kFingerprintsReading = {false, false};

static const DictionaryReading *ReadingFor(const DictionaryReading *reading)
{
    return reading == NULL ? &kValuesReading : reading;
}

int OpenValuesSource(const char *path, ValuesSource *source, bool in_steps, const DictionaryReading *reading)
{
    *source = ValuesSource();
    // Set before the opening, so that CloseValuesSource below also releases what a failed opening
    // or mapping leaves behind.
    source->owns_file = true;
    /* no upper limit: a file past 4 GiB still has values to compare */
    int code = OpenSavFile(path, UINT64_MAX, &source->file);
    if (code == SAV_OK)
        code = in_steps ? MapSavFileInSteps(path, &source->file) : MapSavFile(path, &source->file);
    if (code != SAV_OK) {
        CloseValuesSource(source);
        return code;
    }
    ReadDictionaryView(source->file.view, source->file.size, &source->dictionary, ReadingFor(reading));
    DescribeDictionary(source->file.size, source);
    return SAV_OK;
}

void OpenValuesBytes(const unsigned char *bytes, uint64_t size, ValuesSource *source, const DictionaryReading *reading)
{
    *source = ValuesSource();
    source->file.view = bytes;
    source->file.size = size;
    source->in_memory = true;
    ReadDictionaryBytes(bytes, size, &source->dictionary, ReadingFor(reading));
    DescribeDictionary(size, source);
}

void OpenValuesMapping(const SavFile *file, ValuesSource *source, const DictionaryReading *reading)
{
    *source = ValuesSource();
    // Only the view and size are borrowed. owns_file stays false, so closing this source drops the
    // pointer and leaves the caller's mapping alone.
    source->file.view = file->view;
    source->file.size = file->size;
    /* a mapping: its dictionary read under the fault guard, as OpenValuesSource reads it */
    ReadDictionaryView(file->view, file->size, &source->dictionary, ReadingFor(reading));
    DescribeDictionary(file->size, source);
}

void CloseValuesSource(ValuesSource *source)
{
    if (source->owns_file)
        SavFileRelease(&source->file);
    // With the flag cleared a second close releases nothing. The dictionary, layout and problem
    // stay as they were.
    source->owns_file = false;
    source->in_memory = false;
    source->file = SavFile();
}
