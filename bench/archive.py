#!/usr/bin/env python3
"""An archive of many small files: morvanik-cli -r beside rhash -r --crc32 and find | xargs cksum.

    bench/archive.py --cli build/native/cli/morvanik-cli --tree build/native/bench/archive

Writes a tree of small .sav files (unless it is already there with the same number of
files), reads every file once so that the tree sits in the page cache, then runs each
command in turn, round after round, every other round the other way round, and prints the
median wall time of each: the analysis
of the tree (`-r`), the peers on the same tree, the manifest of the tree, with and without
the values (`--content`), and `--check` of that manifest. Prints figures only: the goals are
shown beside them, nothing fails on a time.

With --wide also `--check --content`: of the tree as recorded, where no file needs its
fingerprints, and of its twin resaved as bytecode (every file's data changed, its values
the same), where every file does.

Two shapes: narrow files of a few variables (the default), and with --wide surveys of 400
variables and a few cases each, as real archives hold. --pin runs every command, the peers'
too, on two cores (taskset -c, by default 0,1; -j 2, xargs -P 2).
"""
import argparse
import collections
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import time

from bench_support import HEADER_SIZE, TERMINATION, in_turn, processor_name, sav_header

FILES_PER_FOLDER = 100
WIDE_VARIABLES = 400
COMPRESSION_OFFSET = 72   # of the header's compression field

# argv is a list, or a shell's text when shell is set; status is the exit status the
# command ends with when all is well
Measured = collections.namedtuple("Measured", "name argv shell status", defaults=(False, 0))


def variable_record(name):
    """A numeric variable without label or missing values."""
    return struct.pack("<iiiiii", 2, 0, 0, 0, 0x050800, 0x050800) + name.ljust(8).encode("ascii")


def small_sav(number, rng, wide):
    """An uncompressed file of a few variables and a few dozen cases, or of 400 variables
    and a few cases, its data random."""
    variables = WIDE_VARIABLES if wide else 3 + number % 5
    cases = 5 + number % 3 if wide else 20 + number % 40
    header = sav_header(b"@(#) SPSS DATA FILE MORVANIK ARCHIVE BENCHMARK", variables, cases, 100.0,
                        f"file {number}".encode("ascii"))
    dictionary = b"".join(variable_record(f"V{i}") for i in range(variables))
    data = rng.randbytes(variables * cases * 8)
    return header + dictionary + TERMINATION + data


def write_tree(tree, count, wide):
    marker = os.path.join(tree, f".complete-{count}{'-wide' if wide else ''}")
    if os.path.exists(marker):
        return
    if os.path.exists(tree):
        shutil.rmtree(tree)
    rng = random.Random(20261218)
    for number in range(count):
        folder = os.path.join(tree, f"year{number // 5000:02d}", f"batch{number // FILES_PER_FOLDER:04d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"survey{number:05d}.sav"), "wb") as out:
            out.write(small_sav(number, rng, wide))
    open(marker, "w").close()


def bytecode_of(data):
    """Uncompressed units as bytecode, each unit stored raw after command 253, the last
    group's commands filled with 0 (padding)."""
    units = [data[i:i + 8] for i in range(0, len(data), 8)]
    out = bytearray()
    for first in range(0, len(units), 8):
        group = units[first:first + 8]
        out += bytes([253] * len(group) + [0] * (8 - len(group)))
        out += b"".join(group)
    return bytes(out)


def write_bytecode_twin(tree, twin, count):
    """The files of tree with their data as bytecode and the header saying so: the same
    values stored otherwise, as a delivery saved again compressed."""
    marker = os.path.join(twin, f".complete-{count}-bytecode")
    if os.path.exists(marker):
        return
    if os.path.exists(twin):
        shutil.rmtree(twin)
    for folder, _, names in os.walk(tree):
        for name in sorted(names):
            if not name.endswith(".sav"):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                file = f.read()
            data_start = file.index(TERMINATION, HEADER_SIZE) + len(TERMINATION)
            header = bytearray(file[:HEADER_SIZE])
            struct.pack_into("<i", header, COMPRESSION_OFFSET, 1)
            place = os.path.join(twin, os.path.relpath(folder, tree))
            os.makedirs(place, exist_ok=True)
            with open(os.path.join(place, name), "wb") as out:
                out.write(bytes(header) + file[HEADER_SIZE:data_start] + bytecode_of(file[data_start:]))
    open(marker, "w").close()


def warm(tree):
    total = 0
    for folder, _, names in os.walk(tree):
        for name in names:
            if not name.endswith(".sav"):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                total += len(f.read())
    return total


def run_once(measured):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        status = subprocess.run(measured.argv, stdout=null, stderr=subprocess.DEVNULL,
                                shell=measured.shell).returncode
    elapsed = time.perf_counter() - start
    if status != measured.status:
        raise SystemExit(f"exit status {status}, not {measured.status}: {measured.argv}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="path of morvanik-cli")
    parser.add_argument("--tree", required=True, help="the folder to write the archive in (under build/)")
    parser.add_argument("--files", type=int, default=20000, help="number of .sav files (default 20,000)")
    parser.add_argument("--rounds", type=int, default=7, help="runs of each command (default 7)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="cores to use (default: all)")
    parser.add_argument("--wide", action="store_true", help="surveys of 400 variables")
    parser.add_argument("--pin", nargs="?", const="0,1", metavar="CORES",
                        help="every command on two cores (taskset -c, by default 0,1)")
    args = parser.parse_args()
    if args.pin:
        args.jobs = 2

    tree = os.path.abspath(args.tree)
    write_tree(tree, args.files, args.wide)
    size = warm(tree)
    manifest = os.path.join(tree, "manifest.csv")
    cores = args.jobs
    cli = os.path.abspath(args.cli)
    jobs = ["-j", str(cores)]
    content_manifest = os.path.join(tree, "manifest_content.csv")
    pin = ["taskset", "-c", args.pin] if args.pin else []
    find_xargs = (f"{' '.join(pin)} sh -c \"find '{tree}' -name '*.sav' -print0 | "
                  f"xargs -0 -P {cores} -n 64 cksum\"")
    commands = [
        Measured("morvanik-cli -r", [*pin, cli, *jobs, "-r", tree]),
        Measured("morvanik-cli -j 1 -r", [*pin, cli, "-j", "1", "-r", tree]),
        Measured("rhash -r --crc32", [*pin, "rhash", "-r", "--crc32", tree]),
        Measured(f"find | xargs -P {cores} cksum", find_xargs, shell=True),
        Measured("morvanik-cli --manifest -r", [*pin, cli, *jobs, "--force", "--manifest", manifest, "-r", tree]),
        Measured("morvanik-cli --manifest --content -r",
                 [*pin, cli, *jobs, "--force", "--manifest", content_manifest, "--content", "-r", tree]),
        Measured("morvanik-cli --check", [*pin, cli, *jobs, "--check", manifest]),
    ]
    if args.wide:
        twin = tree + "_bytecode"
        write_bytecode_twin(tree, twin, args.files)
        warm(twin)
        twin_manifest = os.path.join(twin, "manifest.csv")
        twin_content = os.path.join(twin, "manifest_content.csv")
        # a check of files whose bytes changed since they were recorded ends with 1, as it
        # should; with --content, their values the same, with 0
        commands += [
            Measured("morvanik-cli --check --content", [*pin, cli, *jobs, "--check", content_manifest, "--content"]),
            Measured("resaved: morvanik-cli -r", [*pin, cli, *jobs, "-r", twin]),
            Measured("resaved: morvanik-cli --check", [*pin, cli, *jobs, "--check", twin_manifest], status=1),
            Measured("resaved: morvanik-cli --check --content",
                     [*pin, cli, *jobs, "--check", twin_content, "--content"]),
        ]
        # the twin is checked against the manifests of the tree as recorded
        for measured in commands:
            if measured.name.startswith("morvanik-cli --manifest"):
                run_once(measured)
        shutil.copy(manifest, twin_manifest)
        shutil.copy(content_manifest, twin_content)
    load_before = os.getloadavg()[0]
    times = {measured.name: [] for measured in commands}
    for measured in commands:
        run_once(measured)  # a first run of each, not counted
    for number in range(args.rounds):
        for measured in in_turn(commands, number):
            times[measured.name].append(run_once(measured))

    median = {name: statistics.median(values) for name, values in times.items()}
    analysis = median["morvanik-cli -r"]
    rhash = median["rhash -r --crc32"]
    xargs = median[f"find | xargs -P {cores} cksum"]
    check = median["morvanik-cli --check"]
    content = median["morvanik-cli --manifest --content -r"] / median["morvanik-cli --manifest -r"]
    shape = f"{WIDE_VARIABLES} variables each" if args.wide else "a few variables each"
    print(f"Archive: {args.files} .sav files of {shape}, {size / 1e6:.1f} MB, from the page cache; median of {args.rounds} runs")
    print(f"{time.strftime('%Y-%m-%d')}, {processor_name()}, {os.cpu_count()} logical processors, "
          f"{cores} cores used (-j {cores}, xargs -P {cores}); load average before the runs "
          f"{load_before:.1f}, after {os.getloadavg()[0]:.1f}")
    print()
    print("| command | median ms | files/s | x morvanik-cli -r |")
    print("|---|---:|---:|---:|")
    for name in times:
        m = median[name]
        print(f"| `{name}` | {m * 1e3:.0f} | {args.files / m:,.0f} | {m / analysis:.2f} |")
    print()
    goal = cores / 2
    print(f"rhash / morvanik-cli -r = {rhash / analysis:.1f} "
          f"(goal >= {goal:g} on {cores} cores: {'met' if rhash / analysis >= goal else 'NOT met'})")
    print(f"morvanik-cli -r / xargs = {analysis / xargs:.2f} (goal <= 1: {'met' if analysis <= xargs else 'NOT met'})")
    print(f"--check / -r            = {check / analysis:.2f} "
          f"(goal <= 1.2: {'met' if check / analysis <= 1.2 else 'NOT met'})")
    print(f"--manifest --content / --manifest = {content:.2f} (goal <= 2: {'met' if content <= 2 else 'NOT met'})")
    if args.wide:
        resaved_check = median["resaved: morvanik-cli --check"]
        resaved_content = median["resaved: morvanik-cli --check --content"]
        print(f"--check --content / --check = {median['morvanik-cli --check --content'] / check:.2f} as recorded, "
              f"{resaved_content / resaved_check:.2f} resaved as bytecode (every file fingerprinted; "
              f"{resaved_content / median['resaved: morvanik-cli -r']:.2f} x its -r)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
