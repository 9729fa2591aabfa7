#!/usr/bin/env python3
"""Files made to be slow: --records of surveys whose short names were ground to fall into
one slot of the table of 7.13's long names, beside surveys of as many plainly named
variables, at a few sizes. With the table given up for its sorted places past its bound,
the crowded file costs about what the plain one does, not the square of its variables.

    bench/crowded_names.py --cli build/native/cli/morvanik-cli --dir build/native/bench/crowded

Prints the median wall time of each over the rounds; nothing fails on a time.
"""
import argparse
import os
import statistics
import struct

from bench_support import TERMINATION, run, sav_header

SIZES = (20000, 80000, 160000)
MULTIPLIER = 0x9E3779B97F4A7C15   # the tables' multiplier, analysis/dictionary/slot_recipe.h
WORD = 1 << 64
SHARED_BITS = 20                  # one slot of any table of up to 2^20 slots
KEY_LENGTH = 8


def crowded_short_names(count):
    """8-byte names of no blank, control byte or '=' whose (packed + length) * multiplier share
    their top bits: made backwards from the product, by undoing the multiplier."""
    inverse = pow(MULTIPLIER, -1, WORD)
    top = ((1 << SHARED_BITS) - 1) << (64 - SHARED_BITS)
    names, trial = [], 1
    while len(names) < count:
        product = top | (trial * 0x2545F4914F6CDD1D) % WORD >> SHARED_BITS
        trial += 1
        packed = (product * inverse - KEY_LENGTH) % WORD
        name = packed.to_bytes(8, "little")
        if all(byte > 0x20 and byte != 0x7F and byte != ord("=") for byte in name):
            names.append(name)
    return names


def survey(short_names):
    """One numeric variable a name, each given a long name by 7.13, and no cases."""
    records = b"".join(struct.pack("<iiiiii", 2, 0, 0, 0, 0x050800, 0x050800) + name for name in short_names)
    text = b"\t".join(name + b"=Question_%d" % i for i, name in enumerate(short_names))
    long_names = struct.pack("<iiii", 7, 13, 1, len(text)) + text
    header = sav_header(b"@(#) SPSS DATA FILE MORVANIK CROWDED NAMES BENCHMARK", len(short_names), 0)
    return header + records + long_names + TERMINATION


def write(path, short_names):
    if not os.path.exists(path):
        with open(path, "wb") as out:
            out.write(survey(short_names))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    for size in SIZES:
        crowded = os.path.join(args.dir, f"crowded{size}.sav")
        plain = os.path.join(args.dir, f"plain{size}.sav")
        write(crowded, crowded_short_names(size))
        write(plain, [b"V%07d" % i for i in range(size)])
        times = {crowded: [], plain: []}
        for _ in range(args.rounds):
            for path in (plain, crowded):
                times[path].append(run([args.cli, "--records", path])[0])
        print(f"{size:7d} variables  --records  plain {statistics.median(times[plain]) * 1000:8.1f} ms"
              f"   crowded {statistics.median(times[crowded]) * 1000:8.1f} ms")


if __name__ == "__main__":
    main()
