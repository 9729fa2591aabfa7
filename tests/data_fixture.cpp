/*
 * Builds the data part of test files from a list of eight-byte units, stored plainly, as bytecode
 * or as zlib blocks. Both unit encoders take their eight bytes from FixtureUnitBits, while
 * EncodeZlib packs bytes that are already encoded. FileOfStrings joins the pieces: it lays out the
 * records, cuts each text into units, encodes them and hands the result to BuildSav.
 */
#include "data_fixture.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <zlib.h>

FixtureUnit Number(double value) { return FixtureUnit{FixtureUnit::NUMBER, value, ""}; }
FixtureUnit Text(const std::string &eight_bytes) { return FixtureUnit{FixtureUnit::TEXT, 0, eight_bytes}; }
FixtureUnit Sysmis() { return FixtureUnit{FixtureUnit::SYSMIS, -DBL_MAX, ""}; }

// Text is packed with its first character in the lowest byte, so SetWord64 writes the characters
// back in order. A text under eight characters makes at() throw.
uint64_t FixtureUnitBits(const FixtureUnit &unit)
{
    uint64_t bits = 0;
    if (unit.kind == FixtureUnit::TEXT) {
        for (int i = 7; i >= 0; i--)
            bits = bits << 8 | (unsigned char)unit.text.at((size_t)i);
    } else {
        memcpy(&bits, &unit.number, sizeof bits);
    }
    return bits;
}

// Writes the lowest byte first whatever the host's byte order. The eight bytes must already exist,
// as nothing here grows the vector.
void SetWord64(Bytes *bytes, size_t offset, uint64_t value)
{
    for (int i = 0; i < 8; i++)
        (*bytes)[offset + (size_t)i] = (unsigned char)(value >> (8 * i));
}

void SetWord32(Bytes *bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        (*bytes)[offset + (size_t)i] = (unsigned char)(value >> (8 * i));
}

static void AppendWord64(Bytes *bytes, uint64_t value)
{
    bytes->resize(bytes->size() + 8);
    SetWord64(bytes, bytes->size() - 8, value);
}

static void AppendWord32(Bytes *bytes, uint32_t value)
{
    bytes->resize(bytes->size() + 4);
    SetWord32(bytes, bytes->size() - 4, value);
}

static int CommandFor(const FixtureUnit &unit, double bias)
{
    if (unit.kind == FixtureUnit::SYSMIS)
        return 255;
    if (unit.kind == FixtureUnit::TEXT)
        return unit.text == "        " ? 254 : 253;
    double command = unit.number + bias;
    // With bias 100, 49 becomes command 149, while 0.5 gives 100.5 and has to go raw. Negative
    // zero also goes raw, since a command would lose its sign.
    if (command >= 1 && command <= 251 && command == floor(command) && !(unit.number == 0 && signbit(unit.number)))
        return (int)command;
    return 253;
}

Bytecode EncodeBytecode(const std::vector<FixtureUnit> &units, double bias, bool end_code,
                        const BytecodePadding &padding)
{
    Bytecode out;
    size_t group = 0;
    std::vector<uint64_t> raws;
    std::vector<size_t> raw_units;
    std::vector<size_t> command_units;
    // 8 means no command slot is free, so the first open_group starts a group.
    size_t used = 8;
    // Raw units follow the eight commands of their group, so they are held back until the group is
    // closed. A unit held in a command ends where the command bytes end; a raw one ends after its
    // own eight bytes.
    auto close_group = [&]() {
        if (used == 8 && out.bytes.empty() && raws.empty())
            return;
        uint64_t group_end = group + 8;
        for (size_t unit : command_units)
            out.unit_end[unit] = group_end;
        command_units.clear();
        for (size_t i = 0; i < raws.size(); i++) {
            AppendWord64(&out.bytes, raws[i]);
            out.unit_end[raw_units[i]] = out.bytes.size();
        }
        raws.clear();
        raw_units.clear();
    };
    auto open_group = [&]() {
        if (used < 8)
            return;
        // Must run before group moves on, because close_group takes the old group's end from it.
        close_group();
        group = out.bytes.size();
        out.group_start.push_back(group);
        out.bytes.resize(group + 8, 0);
        used = 0;
    };
    out.unit_end.resize(units.size());
    // Runs one step past the last unit to place the end code, 252, which gets no entry in
    // unit_end.
    for (size_t i = 0; i <= units.size(); i++) {
        bool last = i == units.size();
        if (last && !end_code)
            break;
        if (padding.case_units > 0 && i > 0 && i % (size_t)padding.case_units == 0)
            used = 8;   /* the group's rest stays padding */
        // Leaves one zero command before every such unit: with every = 3, before units 2, 5 and 8.
        // The second open_group below is needed because this padding may have filled the group.
        if (padding.every > 0 && i % padding.every == padding.every - 1) {
            open_group();
            used++;
        }
        open_group();
        int command = last ? 252 : CommandFor(units[i], bias);
        out.bytes[group + used++] = (unsigned char)command;
        if (command == 253) {
            raws.push_back(FixtureUnitBits(units[i]));
            raw_units.push_back(i);
        } else if (!last) {
            command_units.push_back(i);
        }
    }
    // Writes out the raw units still held for the last group.
    close_group();
    return out;
}

Bytes EncodeUncompressed(const std::vector<FixtureUnit> &units)
{
    Bytes out;
    for (const FixtureUnit &unit : units)
        AppendWord64(&out, FixtureUnitBits(unit));
    return out;
}

ZlibFixture EncodeZlib(const Bytes &inflated, uint64_t data_start, uint32_t block_size, double bias)
{
    ZlibFixture out;
    // Room for the header, which is filled in last, once the trailer's offset and size are known.
    // Reserving it now keeps the block offsets right.
    out.bytes.resize(24);
    struct Descriptor {
        uint64_t inflated_offset, compressed_offset;
        uint32_t inflated_size, compressed_size;
    };
    std::vector<Descriptor> descriptors;
    // block_size must not be zero, or the loop would never advance. 250 bytes in blocks of 100
    // give blocks of 100, 100 and 50.
    for (size_t at = 0; at < inflated.size(); at += block_size) {
        size_t count = inflated.size() - at < block_size ? inflated.size() - at : block_size;
        uLongf compressed_size = compressBound((uLong)count);
        Bytes compressed(compressed_size);
        compress2(compressed.data(), &compressed_size, inflated.data() + at, (uLong)count, 6);
        // Inflated offsets count from data_start as if there were no header; compressed offsets
        // are the real places, so the first is data_start + 24.
        Descriptor d = {data_start + at, data_start + out.bytes.size(), (uint32_t)count, (uint32_t)compressed_size};
        descriptors.push_back(d);
        out.block_offsets.push_back(data_start + out.bytes.size());
        out.bytes.insert(out.bytes.end(), compressed.begin(), compressed.begin() + (long)compressed_size);
    }
    out.trailer_offset = data_start + out.bytes.size();
    AppendWord64(&out.bytes, (uint64_t)(int64_t)-bias);
    AppendWord64(&out.bytes, 0);
    AppendWord32(&out.bytes, block_size);
    AppendWord32(&out.bytes, (uint32_t)descriptors.size());
    for (const Descriptor &d : descriptors) {
        AppendWord64(&out.bytes, d.inflated_offset);
        AppendWord64(&out.bytes, d.compressed_offset);
        AppendWord32(&out.bytes, d.inflated_size);
        AppendWord32(&out.bytes, d.compressed_size);
    }
    SetWord64(&out.bytes, 0, data_start);
    SetWord64(&out.bytes, 8, out.trailer_offset);
    // The trailer's length is 24 fixed bytes and 24 for each block, so 96 for three blocks.
    SetWord64(&out.bytes, 16, 24 + 24 * (uint64_t)descriptors.size());
    return out;
}

Bytes FileOfStrings(int32_t width, int32_t compression, const std::vector<std::string> &texts)
{
    enum { SEGMENT_BYTES = 255, SEGMENT_STEP = 252 };
    SavFixture fixture;
    fixture.compression = compression;
    fixture.records = {SavVariableRecord()};
    int32_t segments = width > SEGMENT_BYTES ? (width + SEGMENT_STEP - 1) / SEGMENT_STEP : 1;
    std::vector<int32_t> widths;
    for (int32_t k = 0; k < segments; k++)
        widths.push_back(k + 1 < segments ? SEGMENT_BYTES : width - SEGMENT_BYTES * (segments - 1));
    for (int32_t segment_width : widths)
        for (const SavVariableRecord &record : StringVariable(segment_width))
            fixture.records.push_back(record);
    if (segments > 1) {
        // The zero byte is added as a string of its own because a literal would be cut off at it.
        std::string entry = "V1=" + std::to_string(width) + std::string(1, '\0') + "\t";
        PutWord(&fixture.other, 7);
        PutWord(&fixture.other, 14);
        PutWord(&fixture.other, 1);
        PutWord(&fixture.other, (int32_t)entry.size());
        fixture.other.insert(fixture.other.end(), entry.begin(), entry.end());
    }
    std::vector<FixtureUnit> units;
    for (size_t c = 0; c < texts.size(); c++) {
        units.push_back(Number((double)c));
        // Blanks fill the text to the full length of all segments, so substr finds its bytes in
        // each. A text longer than that would make the subtraction wrap around.
        std::string text = texts[c] + std::string((size_t)(SEGMENT_BYTES * segments) - texts[c].size(), ' ');
        for (int32_t k = 0; k < segments; k++) {
            std::string chunk = text.substr((size_t)(SEGMENT_BYTES * k), (size_t)widths[(size_t)k]);
            // Each segment is filled up to whole units: 255 bytes become 256, or 32 units.
            chunk.resize((chunk.size() + 7) / 8 * 8, ' ');
            for (size_t at = 0; at < chunk.size(); at += 8)
                units.push_back(Text(chunk.substr(at, 8)));
        }
    }
    // With bias 0, case number 0 is stored raw, and 1 to 251 are their own commands.
    fixture.data = compression == 0 ? EncodeUncompressed(units) : EncodeBytecode(units, 0, true).bytes;
    return BuildSav(fixture);
}
