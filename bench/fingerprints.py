#!/usr/bin/env python3
"""The fingerprints of one file (--json) beside the compare by value of the file with itself.

    bench/fingerprints.py --cli build/native/cli/morvanik-cli --dir build/native/bench/values

The file is the long-string shape of the values benchmark, a million cases of an id and an
open answer of up to 300 bytes, bytecode and uncompressed (written by PSPP into --dir once,
the same files as bench/values_compare.py's). Each file's `--json FILE` and `--compare
--content FILE FILE` run in turn, round after round, each first in every other round, on
every core and both pinned to two (taskset -c, --pin, by default 0,1); prints the medians,
their ratio beside its goal, the peak RssAnon of --json and the load. Prints figures only: nothing fails on a time.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

from bench_support import in_turn, processor_name, run

HERE = os.path.dirname(os.path.abspath(__file__))
LONG_FILES = {'bytecode': 'long_bytecode.sav', 'uncompressed': 'long_uncompressed.sav'}
GOAL = 0.6


def write_files(folder):
    os.makedirs(folder, exist_ok=True)
    if not all(os.path.exists(os.path.join(folder, f)) for f in LONG_FILES.values()):
        subprocess.run(['pspp', os.path.join(HERE, 'long_string_files.sps')], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
    return {name: os.path.join(folder, f) for name, f in LONG_FILES.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--cli', required=True, help='path of morvanik-cli')
    parser.add_argument('--dir', required=True, help='the folder of the values benchmark\'s files (under build/)')
    parser.add_argument('--rounds', type=int, default=11, help='runs of each command (default 11)')
    parser.add_argument('--pin', default='0,1', metavar='CORES', help='the two cores of the pinned runs (default 0,1)')
    args = parser.parse_args()
    files = write_files(args.dir)
    cli = os.path.abspath(args.cli)
    print(f"--json FILE beside --compare --content FILE FILE, 1,000,000 cases of an id and a 300-byte answer; "
          f"median of {args.rounds} runs")
    print(f"{time.strftime('%Y-%m-%d %H:%M')}, {processor_name()}, {os.cpu_count()} logical processors")
    print()
    print('file | cores | --json ms | --compare ms | ratio (goal <= %.1f) | --json peak RssAnon MiB | load before, after'
          % GOAL)
    print('---|---|---:|---:|---:|---:|---')
    for name, path in files.items():
        for prefix, where in (([], '%d' % os.cpu_count()), (['taskset', '-c', args.pin], '2')):
            commands = [('json', prefix + [cli, '--json', path]),
                        ('compare', prefix + [cli, '--compare', '--content', path, path])]
            times, peak = {'json': [], 'compare': []}, 0.0
            load = os.getloadavg()[0]
            for _, command in commands:
                run(command)   # a first run of each, not counted
            for number in range(args.rounds):
                for kind, command in in_turn(commands, number):
                    elapsed, rss, _ = run(command)
                    times[kind].append(elapsed)
                    if kind == 'json':
                        peak = max(peak, rss)
            j, c = statistics.median(times['json']), statistics.median(times['compare'])
            verdict = 'met' if j / c <= GOAL else 'NOT met'
            print(f"{name} | {where} | {j * 1e3:.0f} | {c * 1e3:.0f} | {j / c:.2f} {verdict} | {peak:.0f} | "
                  f"{load:.1f}, {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == '__main__':
    sys.exit(main())
