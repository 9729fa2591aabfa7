#!/usr/bin/env python3
"""Reads the JSON that morvanik_crc32_bench writes (--benchmark_out) and prints the
throughput of each way with the ratios the kernels are held to:

    bench/kernel_ratios.py kernels.json

Figures only; nothing fails on a speed.
"""
import json
import sys

WAYS = ["bytewise", "slicing16", "clmul128", "clmul512", "zlib_crc32", "isal_crc32_gzip_refl"]
SIZES = [(262144, "256 KiB"), (1 << 30, "1 GiB")]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1]) as source:
        document = json.load(source)
    rate = {}
    for bench in document["benchmarks"]:
        way, size = bench["name"].split("/")[:2]
        if not bench.get("error_occurred"):
            rate[(way, int(size))] = bench["bytes_per_second"] / 1e9

    def shown(way, size):
        value = rate.get((way, size))
        return f"{value:.2f}" if value is not None else "skipped"

    print("CRC-32 in memory, GB/s (10^9 bytes per second)")
    print()
    print("| way | " + " | ".join(label for _, label in SIZES) + " |")
    print("|---|" + "---:|" * len(SIZES))
    for way in WAYS:
        print(f"| {way} | " + " | ".join(shown(way, size) for size, _ in SIZES) + " |")
    print()

    def ratio(top, bottom, goal, label):
        for size, size_label in SIZES:
            a, b = rate.get((top, size)), rate.get((bottom, size))
            if a is None or b is None:
                print(f"{label}, {size_label}: not measured (a kernel was skipped)")
                continue
            verdict = "met" if a / b >= goal else "NOT met"
            print(f"{label}, {size_label}: {a / b:.2f} (goal >= {goal}: {verdict})")

    ratio("clmul512", "isal_crc32_gzip_refl", 0.9, "clmul512 / ISA-L")
    ratio("slicing16", "bytewise", 4, "slicing16 / bytewise")
    return 0


if __name__ == "__main__":
    sys.exit(main())
