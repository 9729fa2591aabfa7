#!/usr/bin/env python3
"""Whole-file timing: morvanik-cli beside cat, 7z and rhash on one 1 GiB .sav.

    bench/whole_file.py --cli build/native/cli/morvanik-cli --file build/native/bench/random.sav

Writes the file (a header, one variable record, the termination record, then random
data) unless it is already there at the right size, reads it once so that it sits in
the page cache, then runs every command in turn, round after round, and prints the
median wall time of each with its ratios to cat and to 7z. Prints figures only: the
goals are shown beside them, nothing fails on a time.
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys
import time

from bench_support import TERMINATION, processor_name, sav_header

RECORD_SIZE = 32
CHUNK = 16 << 20


def sav_prefix():
    """Header and dictionary of an uncompressed file with one numeric variable."""
    header = sav_header(b"@(#) SPSS DATA FILE MORVANIK WHOLE-FILE BENCHMARK", 1, -1)
    record = struct.pack("<iiii", 2, 0, 0, 0) + struct.pack("<ii", 0, 0) + b"X       "
    assert len(record) == RECORD_SIZE
    return header + record + TERMINATION


def write_file(path, size, write_size):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    prefix = sav_prefix()
    with open(path + ".part", "wb", buffering=0) as out:
        out.write(prefix)
        left = size - len(prefix)
        while left > 0:
            block = os.urandom(min(CHUNK, left))
            for start in range(0, len(block), write_size):
                out.write(block[start:start + write_size])
            left -= len(block)
    os.replace(path + ".part", path)


def run_once(command, stdout):
    start = time.perf_counter()
    subprocess.run(command, stdout=stdout, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="path of morvanik-cli")
    parser.add_argument("--file", required=True, help="the .sav to write and time")
    parser.add_argument("--size", type=int, default=1 << 30, help="file size in bytes (default 1 GiB)")
    parser.add_argument("--write-size", type=int, default=CHUNK,
                        help="bytes per write when making the file (default 16 MiB); the page cache "
                        "keeps a file written in small pieces in small pages, which maps more slowly")
    parser.add_argument("--rounds", type=int, default=11, help="runs of each command (default 11)")
    args = parser.parse_args()

    write_file(args.file, args.size, args.write_size)
    with open(args.file, "rb") as warm:
        while warm.read(CHUNK):
            pass

    commands = [
        ("morvanik-cli", [args.cli, args.file]),
        ("cat FILE > /dev/null", ["cat", args.file]),
        ("7z h -scrcCRC32", ["7z", "h", "-scrcCRC32", args.file]),
        ("rhash --crc32", ["rhash", "--crc32", args.file]),
    ]
    times = {name: [] for name, _ in commands}
    with open(os.devnull, "wb") as null:
        for name, command in commands:
            run_once(command, null)  # a first run of each, not counted
        for _ in range(args.rounds):
            for name, command in commands:
                times[name].append(run_once(command, null))

    median = {name: statistics.median(values) for name, values in times.items()}
    cat = median["cat FILE > /dev/null"]
    sevenzip = median["7z h -scrcCRC32"]
    print(f"Whole file from the page cache: {args.size} bytes, median of {args.rounds} runs")
    print(f"{time.strftime('%Y-%m-%d')}, {processor_name()}, {os.cpu_count()} logical processors")
    print()
    print("| command | median ms | GB/s | x cat | x 7z |")
    print("|---|---:|---:|---:|---:|")
    for name, _ in commands:
        m = median[name]
        print(f"| `{name}` | {m * 1e3:.0f} | {args.size / m / 1e9:.2f} | {m / cat:.2f} | {m / sevenzip:.2f} |")
    print()
    cli = median["morvanik-cli"]
    print(f"morvanik-cli / cat = {cli / cat:.2f} (goal <= 1.25: {'met' if cli / cat <= 1.25 else 'NOT met'})")
    print(f"morvanik-cli / 7z  = {cli / sevenzip:.2f} (goal <= 0.25: {'met' if cli / sevenzip <= 0.25 else 'NOT met'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
