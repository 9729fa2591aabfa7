/*
 * Turns a little-endian .sav image into a big-endian one by reversing bytes in a copy. Values are
 * decoded from the untouched input while the swaps go to the copy, so a word can still be read
 * after its copy is swapped. Header, records and data are handled in that order, with one walk
 * state carrying the position. The order matters: variable records build the list of numeric units
 * that value labels and data consult to tell numbers from text. The result is empty when the
 * header is short, the record walk fails or the compression is neither of the two handled.
 */
#include "big_endian_fixture.h"

#include <algorithm>
#include <vector>

namespace {

enum {
    HEADER_SIZE = 176,
    UNIT = 8,
    WORD = 4,
    UNCOMPRESSED = 0,
    BYTECODE = 1,
    COMMAND_END = 252,
    COMMAND_RAW = 253
};

int32_t LittleWord(const Bytes &bytes, size_t offset)
{
    return (int32_t)((uint32_t)bytes[offset] | (uint32_t)bytes[offset + 1] << 8 |
                     (uint32_t)bytes[offset + 2] << 16 | (uint32_t)bytes[offset + 3] << 24);
}

/* Nothing past the end is swapped: a file cut short keeps its last bytes as they are. */
void Swap(Bytes *bytes, size_t offset, size_t size)
{
    // The offset may already lie past the end, since skips aren't clamped; testing it first keeps
    // the subtraction from wrapping.
    if (offset <= bytes->size() && size <= bytes->size() - offset)
        std::reverse(bytes->begin() + (long)offset, bytes->begin() + (long)(offset + size));
}

/* Swaps the word at *at, moves past it and gives its little-endian value; past the end,
   -99, which is no record type, count or width the walk goes on with. */
int32_t TakeWord(Bytes *out, const Bytes &in, size_t *at)
{
    if (*at > in.size() || in.size() - *at < WORD) {
        *at = in.size();
        return -99;
    }
    int32_t value = LittleWord(in, *at);
    Swap(out, *at, WORD);
    *at += WORD;
    return value;
}
// The input is held by reference and must outlive the walk.
struct Walk {
    const Bytes &in;
    Bytes out;
    size_t at;
    std::vector<bool> numeric_unit;   /* per unit of a case */
};

void VariableRecord(Walk *w)
{
    int32_t width = TakeWord(&w->out, w->in, &w->at);
    int32_t label_flag = TakeWord(&w->out, w->in, &w->at);
    int32_t missing = TakeWord(&w->out, w->in, &w->at);
    TakeWord(&w->out, w->in, &w->at);
    TakeWord(&w->out, w->in, &w->at);
    w->at += UNIT;
    if (label_flag == 1) {
        int32_t length = TakeWord(&w->out, w->in, &w->at);
        // Label text is padded to whole words: length 5 takes 8 bytes. An impossible length pushes
        // the position to the end or beyond, which stops the record loop.
        w->at += length < 0 || (size_t)length > w->in.size() ? w->in.size() : (size_t)(length + 3) / 4 * 4;
    }
    // A negative count still takes its absolute number of values: -2 walks over 16 bytes.
    if (missing < -3 || missing > 3)
        missing = 0;
    for (int32_t i = 0; i < (missing < 0 ? -missing : missing); i++, w->at += UNIT)
        if (width == 0)
            Swap(&w->out, w->at, UNIT);
    // Every type 2 record adds an entry, so an index here is a unit's place within a case.
    w->numeric_unit.push_back(width == 0);
}

/* Type 3 and its type 4: the values are numbers only when the variables are numeric. */
void ValueLabels(Walk *w)
{
    int32_t count = TakeWord(&w->out, w->in, &w->at);
    // Offsets are kept because the variables, which decide whether the values are numbers, come
    // only after the labels.
    std::vector<size_t> values;
    for (int32_t i = 0; i < count && w->at + UNIT < w->in.size(); i++) {
        values.push_back(w->at);
        size_t length = w->in[w->at + UNIT];
        // The length byte and the text are padded together: length 3 takes 8 bytes, length 8 takes
        // 16.
        w->at += UNIT + (1 + length + UNIT - 1) / UNIT * UNIT;
    }
    TakeWord(&w->out, w->in, &w->at);
    int32_t variables = TakeWord(&w->out, w->in, &w->at);
    // Peeked without moving, because the loop below takes and swaps this word too. Variable
    // indexes are 1-based.
    int32_t first = variables > 0 && w->at + WORD <= w->in.size() ? LittleWord(w->in, w->at) : 0;
    for (int32_t i = 0; i < variables && w->at < w->in.size(); i++)
        TakeWord(&w->out, w->in, &w->at);
    bool numeric = first >= 1 && (size_t)first <= w->numeric_unit.size() && w->numeric_unit[(size_t)first - 1];
    for (size_t offset : values)
        if (numeric)
            Swap(&w->out, offset, UNIT);
}

void Extension(Walk *w)
{
    int32_t subtype = TakeWord(&w->out, w->in, &w->at);
    int32_t size = TakeWord(&w->out, w->in, &w->at);
    int32_t count = TakeWord(&w->out, w->in, &w->at);
    (void)subtype;
    // In 64 bits the product of two non-negative 32-bit numbers can't overflow.
    if (size < 0 || count < 0 || (uint64_t)size * (uint64_t)count > w->in.size()) {
        w->at = w->in.size();
        return;
    }
    for (int32_t i = 0; i < count; i++, w->at += (size_t)size)
        if (size == WORD || size == UNIT)
            Swap(&w->out, w->at, (size_t)size);
}

bool Records(Walk *w)
{
    w->at = HEADER_SIZE;
    while (w->at + WORD <= w->in.size()) {
        int32_t type = TakeWord(&w->out, w->in, &w->at);
        if (type == 2) {
            VariableRecord(w);
        } else if (type == 3) {
            ValueLabels(w);
        } else if (type == 6) {
            int32_t lines = TakeWord(&w->out, w->in, &w->at);
            w->at += lines < 0 || (size_t)lines > w->in.size() ? w->in.size() : (size_t)lines * 80;
        } else if (type == 7) {
            Extension(w);
        } else if (type == 999) {
            // The word after 999 is taken as well, which leaves the position on the first byte of
            // the data.
            TakeWord(&w->out, w->in, &w->at);
            return true;
        } else {
            return false;
        }
    }
    return false;
}

void Data(Walk *w, int32_t compression)
{
    size_t units = w->numeric_unit.size();
    if (units == 0)
        return;
    // Counts units across cases; with 3 units to a case, unit 7 is the one at index 1.
    size_t unit = 0;
    if (compression == UNCOMPRESSED) {
        for (; w->at + UNIT <= w->in.size(); w->at += UNIT, unit++)
            if (w->numeric_unit[unit % units])
                Swap(&w->out, w->at, UNIT);
        return;
    }
    while (w->at + UNIT <= w->in.size()) {
        // Raw units follow their group of eight commands, so the position moves on while this
        // offset stays. Commands 253, 101, 253 put raw units 8 and 16 bytes after it, for the
        // first and third unit.
        size_t commands = w->at;
        w->at += UNIT;
        for (size_t i = 0; i < UNIT; i++) {
            unsigned command = w->in[commands + i];
            // Padding stands for no unit, so the counter must not move or later numbers would be
            // matched with the wrong variable.
            if (command == 0)
                continue;
            if (command == COMMAND_END)
                return;
            if (command == COMMAND_RAW && w->at + UNIT <= w->in.size()) {
                if (w->numeric_unit[unit % units])
                    Swap(&w->out, w->at, UNIT);
                w->at += UNIT;
            }
            unit++;
        }
    }
}

}  // namespace

Bytes SwappedToBigEndian(const Bytes &file)
{
    if (file.size() < HEADER_SIZE)
        return Bytes();
    Walk walk = {file, file, 0, {}};
    int32_t compression = LittleWord(file, 72);
    for (size_t offset : {64, 68, 72, 76, 80})
        Swap(&walk.out, offset, WORD);
    Swap(&walk.out, 84, UNIT);
    if (!Records(&walk) || (compression != UNCOMPRESSED && compression != BYTECODE))
        return Bytes();
    Data(&walk, compression);
    return walk.out;
}
