#ifndef MORVANIK_DATA_BYTE_LANES_H
#define MORVANIK_DATA_BYTE_LANES_H

#include <stdint.h>

#include "sav/sav_format.h"

/* Tests on the eight bytes of a word at once: a bytecode group's eight commands are
   read as one little-endian word, and what a command costs is what decoding costs. */

static const uint64_t kLaneOnes = 0x0101010101010101ull;
static const uint64_t kLaneHighs = 0x8080808080808080ull;
static const uint64_t kLaneLows = 0x7F7F7F7F7F7F7F7Full;

/* The high bit of each byte of word that equals value, and no other bit: exact byte by
   byte, since no sum carries out of a byte (unlike the shorter test for a zero byte,
   whose borrow can mark the byte above a match). */
static inline uint64_t BytesEqual(uint64_t word, unsigned char value)
{
    uint64_t x = word ^ (kLaneOnes * value);
    return ~(((x & kLaneLows) + kLaneLows) | x | kLaneLows);
}

/* How many bytes a BytesEqual marked: their bits moved down to each byte's lowest,
   summed into the top byte by one multiplication. */
static inline uint64_t MarkedBytes(uint64_t highs)
{
    return ((highs >> 7) * kLaneOnes) >> 56;
}

/* The short test for a zero byte: the high bit of every zero byte of x, and of a byte
   0x01 right above one (the borrow of the subtraction), one step shorter than the exact
   test. Exact as to whether x holds a zero byte at all. */
static inline uint64_t ZeroBytesAndBorrows(uint64_t x)
{
    return (x - kLaneOnes) & ~x & kLaneHighs;
}

/* Whether any of the eight commands in word is the end code (252): the test for a zero
   byte, on the word with 252 in every byte taken out. */
static inline bool HoldsEnd(uint64_t word)
{
    return ZeroBytesAndBorrows(word ^ (kLaneOnes * SAV_COMMAND_END)) != 0;
}

/* How far ahead of a walk over bytecode groups its commands are asked for, some dozen
   groups of raw units: each step's place comes from the word before, so the loads can't
   run ahead of it on their own, and asked for in time the commands are in the cache when
   the walk reaches them. */
static const uint64_t kWalkPrefetchAhead = 1024;

#endif
