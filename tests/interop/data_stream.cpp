/*
 * Walks the command blocks of compressed data, counting values without keeping them, then places
 * the last data byte from what the walk found. CompressedDataEnd relies on the end code fields, so
 * DecodeCompressedData must first have succeeded on the same file.
 */
#include "data_stream.h"

#include <stdio.h>

enum {
    BLOCK_SIZE = 8,
    VALUE_SIZE = 8,
    COMMAND_PADDING = 0,
    COMMAND_END_OF_DATA = 252,
    COMMAND_RAW_VALUE = 253
};

static bool Fits(const std::vector<unsigned char> &file, uint64_t offset, uint64_t need)
{
    // Subtracting after the first test can't wrap, as offset + need could.
    return offset <= file.size() && need <= file.size() - offset;
}

bool DecodeCompressedData(const std::vector<unsigned char> &file, uint64_t data_start, CompressedData *data,
                          std::string *error)
{
    *data = CompressedData();
    uint64_t position = data_start;
    while (position < file.size() && !data->has_end_code) {
        if (!Fits(file, position, BLOCK_SIZE)) {
            *error = "command block cut short by the end of the file";
            return false;
        }
        uint64_t block = position;
        // Raw values follow all eight commands, so position passes the block first: commands 253,
        // 1, 252 in a block at 100 read the raw value at 108 and give value_count 2,
        // end_code_offset 102 and stream_end 116.
        position += BLOCK_SIZE;
        for (int i = 0; i < BLOCK_SIZE && !data->has_end_code; i++) {
            unsigned char command = file[block + i];
            if (command == COMMAND_PADDING)
                continue;
            if (command == COMMAND_END_OF_DATA) {
                data->has_end_code = true;
                data->end_code_offset = block + i;
                continue;
            }
            if (command == COMMAND_RAW_VALUE) {
                if (!Fits(file, position, VALUE_SIZE)) {
                    char text[96];
                    snprintf(text, sizeof text, "raw value at %llu cut short", (unsigned long long)position);
                    *error = text;
                    return false;
                }
                position += VALUE_SIZE;
            }
            data->value_count++;
        }
    }
    data->stream_end = position;
    return true;
}

uint64_t CompressedDataEnd(const std::vector<unsigned char> &file, const CompressedData &data)
{
    if (!data.has_end_code)
        return file.size() - 1;
    // One nonzero byte after the end code, even beyond its block, moves the end to the file's last
    // byte.
    for (uint64_t i = data.end_code_offset + 1; i < file.size(); i++)
        if (file[i] != COMMAND_PADDING)
            return file.size() - 1;
    return data.end_code_offset;
}
