#!/usr/bin/env python3
"""A delivery of real-sized surveys: morvanik-cli --manifest with and without --content.

    bench/delivery.py --cli build/native/cli/morvanik-cli --dir build/native/bench/delivery

Writes a folder of surveys of 1 to 10 MB each (unless it is already there with the same
number of files), half of them wide (1,500 variables, labelled, hundreds to thousands of
cases) and half long (64 variables with a 200-byte open answer, tens of thousands of cases),
half of each shape stored as bytecode; reads every file once so that the folder sits in the
page cache, then runs each command in turn, round after round, and prints the median wall
time and CPU time of each and the ratio of --content to the manifest without it; every
other round runs the commands the other way round. With --against, the same commands of
another build run in the same rounds, for a figure before and after a change. --pin runs
everything on two cores (taskset -c, -j 2). Prints figures only: nothing fails on a time.
"""
import argparse
import os
import random
import shutil
import statistics
import struct
import subprocess
import time

from bench_support import TERMINATION, in_turn, processor_name, sav_header

MEGABYTE = 1 << 20
UNIT = 8
BIAS = 100.0
COMPRESSION_OFFSET = 72   # of the header's compression field
DISTINCT_CASES = 61       # the cases a file repeats, so that writing it takes no minutes
WIDE_NUMBERS, WIDE_STRINGS = 1400, 100     # A16 each
LONG_NUMBERS, ANSWER_WIDTH = 56, 200       # and three A8 codes
SPACES = b" " * UNIT


def variable_records(name, width, label):
    """A variable's record and, for a string, its continuations: one a unit past the first."""
    label_bytes = label.encode("ascii")
    record = struct.pack("<iiiiii", 2, width, 1, 0, 0x050800 if width == 0 else 0x010000 | width << 8,
                         0x050800 if width == 0 else 0x010000 | width << 8)
    record += name.ljust(8).encode("ascii")
    record += struct.pack("<i", len(label_bytes)) + label_bytes.ljust((len(label_bytes) + 3) // 4 * 4)
    units = 1 if width == 0 else (width + UNIT - 1) // UNIT
    for _ in range(units - 1):
        record += struct.pack("<iiiiii", 2, -1, 0, 0, 0, 0) + b" " * 8
    return record


def shape(wide):
    """The variables as (width, label) pairs: 0 for a number."""
    if wide:
        numbers = [(0, f"Question {i + 1}: how much do you agree") for i in range(WIDE_NUMBERS)]
        strings = [(16, f"Other, please specify ({i + 1})") for i in range(WIDE_STRINGS)]
        return numbers + strings
    return ([(0, f"Item {i + 1}") for i in range(LONG_NUMBERS)] + [(8, "Region"), (8, "Panel"), (8, "Wave")] +
            [(ANSWER_WIDTH, "What else would you like to tell us?")])


def case_units(rng, variables):
    """One case as its units, each told a number or not: mostly small whole answers, some weights, strings often
    short with trailing blanks."""
    units = []
    for width, _ in variables:
        if width == 0:
            value = float(rng.randint(1, 7)) if rng.random() < 0.85 else rng.random() * 1000
            units.append((struct.pack("<d", value), True))
            continue
        length = rng.randint(0, width) if rng.random() < 0.7 else 0
        text = bytes(rng.choice(b"abcdefghij klmnopqrst uvwxyz") for _ in range(length)).ljust(width)
        text = text.ljust((width + UNIT - 1) // UNIT * UNIT)
        units += [(text[i:i + UNIT], False) for i in range(0, len(text), UNIT)]
    return units


def bytecode(units):
    """Units as bytecode: small whole numbers in their command, blank units as 254, the
    rest raw after 253, the last group's commands filled with 0."""
    out = bytearray()
    for first in range(0, len(units), UNIT):
        group = units[first:first + UNIT]
        commands, raw = [], b""
        for unit, number in group:
            value = struct.unpack("<d", unit)[0] if number else None
            if not number and unit == SPACES:
                commands.append(254)
            elif number and value == int(value) and 1 <= value + BIAS <= 251:
                commands.append(int(value + BIAS))
            else:
                commands.append(253)
                raw += unit
        out += bytes(commands + [0] * (UNIT - len(commands))) + raw
    return bytes(out)


def survey(number, rng):
    wide = number % 2 == 0
    compressed = number % 4 < 2
    variables = shape(wide)
    # a whole number of command groups a case, so that a case's bytecode stands alone
    while sum(1 if w == 0 else (w + UNIT - 1) // UNIT for w, _ in variables) % UNIT != 0:
        variables.append((0, "Filler"))
    cases = [case_units(rng, variables) for _ in range(DISTINCT_CASES)]
    stored = [bytecode(units) if compressed else b"".join(unit for unit, _ in units) for units in cases]
    per_case = statistics.mean(len(s) for s in stored)
    size = rng.randint(1 * MEGABYTE, 10 * MEGABYTE)
    count = max(1, int(size / per_case))
    units_per_case = len(cases[0])
    header = bytearray(sav_header(b"@(#) SPSS DATA FILE MORVANIK DELIVERY BENCHMARK", units_per_case, count, BIAS,
                                  f"delivery file {number}".encode("ascii")))
    struct.pack_into("<i", header, COMPRESSION_OFFSET, 1 if compressed else 0)
    dictionary = b"".join(variable_records(f"V{i:05d}", w, label) for i, (w, label) in enumerate(variables))
    data = b"".join(stored[i % DISTINCT_CASES] for i in range(count))
    return bytes(header) + dictionary + TERMINATION + data


def write_delivery(folder, count):
    marker = os.path.join(folder, f".complete-{count}")
    if os.path.exists(marker):
        return
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    rng = random.Random(20261219)
    for number in range(count):
        with open(os.path.join(folder, f"survey{number:03d}.sav"), "wb") as out:
            out.write(survey(number, rng))
    open(marker, "w").close()


def warm(folder):
    total = 0
    for name in os.listdir(folder):
        if name.endswith(".sav"):
            with open(os.path.join(folder, name), "rb") as f:
                total += len(f.read())
    return total


def run_once(command):
    """Wall time and CPU time (user and system) in seconds."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"exit status {os.waitstatus_to_exitcode(status)}: {command}")
    return elapsed, usage.ru_utime + usage.ru_stime


def commands_of(label, cli, pin, jobs, folder):
    cli = os.path.abspath(cli)
    plain = os.path.join(folder, f"manifest_{label}.csv")
    content = os.path.join(folder, f"manifest_{label}_content.csv")
    return [
        (f"{label}: --manifest", [*pin, cli, *jobs, "--force", "--manifest", plain, "-r", folder]),
        (f"{label}: --manifest --content", [*pin, cli, *jobs, "--force", "--manifest", content, "--content", "-r",
                                            folder]),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="path of morvanik-cli")
    parser.add_argument("--dir", required=True, help="the folder to write the delivery in (under build/)")
    parser.add_argument("--against", help="another build's morvanik-cli, run in the same rounds")
    parser.add_argument("--files", type=int, default=200, help="number of .sav files (default 200)")
    parser.add_argument("--rounds", type=int, default=7, help="runs of each command (default 7)")
    parser.add_argument("--pin", metavar="CORES", help="every command on these two cores (taskset -c, -j 2)")
    args = parser.parse_args()

    folder = os.path.abspath(args.dir)
    write_delivery(folder, args.files)
    size = warm(folder)
    pin = ["taskset", "-c", args.pin] if args.pin else []
    cores = 2 if args.pin else os.cpu_count()
    jobs = ["-j", str(cores)]
    this = commands_of("this", args.cli, pin, jobs, folder)
    other = commands_of("other", args.against, pin, jobs, folder) if args.against else []
    commands = this + other
    load_before = os.getloadavg()[0]
    times = {name: [] for name, _ in commands}
    for _, command in commands:
        run_once(command)  # a first run of each, not counted
    for number in range(args.rounds):
        for name, command in in_turn(commands, number):
            times[name].append(run_once(command))

    median = {name: statistics.median(wall for wall, _ in values) for name, values in times.items()}
    cpu = {name: statistics.median(used for _, used in values) for name, values in times.items()}
    print(f"Delivery: {args.files} surveys of 1 to 10 MB, {size / 1e6:.0f} MB, from the page cache; "
          f"median of {args.rounds} runs")
    print(f"{time.strftime('%Y-%m-%d')}, {processor_name()}, {os.cpu_count()} logical processors, {cores} cores "
          f"used (-j {cores}); load average before the runs {load_before:.1f}, after {os.getloadavg()[0]:.1f}")
    for name, _ in commands:
        print(f"  {name:<34} {median[name] * 1000:8.1f} ms, CPU {cpu[name] * 1000:8.1f} ms")
    for label in ["this", "other"] if args.against else ["this"]:
        ratio = median[f"{label}: --manifest --content"] / median[f"{label}: --manifest"]
        print(f"  {label}: --manifest --content / --manifest: {ratio:.2f}")
    if args.against:
        for kind in ["--manifest", "--manifest --content"]:
            print(f"  this / other, {kind}: {median[f'this: {kind}'] / median[f'other: {kind}']:.2f}, "
                  f"CPU {cpu[f'this: {kind}'] / cpu[f'other: {kind}']:.2f}")


if __name__ == "__main__":
    main()
