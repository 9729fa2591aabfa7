#!/usr/bin/env python3
"""The values compare of morvanik-cli on two files of 2 million cases and 18 variables,
beside the byte-level compare of the same pair and R's haven reading and comparing it.

Prints the figures; nothing fails on a time. The files are written once by PSPP (and
ReadStat, for a second bytecode-compressed file) into --dir and kept there.

    values_compare.py --cli build/native/cli/morvanik-cli --dir build/native/bench/values \
        --report-bench build/native/bench/morvanik_report_check_bench

With --report-bench it also times the plain report of each file with and without the
check of the data's end that morvanik-cli runs beside the CRCs.

Then the long-string shape: a million cases of an id and a 300-byte answer, uncompressed
against bytecode, its compare run in turn with the two files' plain reports round after
round, on every core and both pinned to two (taskset -c 0,1): the ratio of the medians
beside its goal of 3, and the compare's peak RssAnon beside its goal of 64 MiB.
"""
import argparse
import os
import statistics
import subprocess

from bench_support import median_run, run

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = {
    'uncompressed': 'bench_uncompressed.sav',
    'bytecode': 'bench_bytecode.sav',
    'bytecode (ReadStat)': 'bench_bytecode_readstat.sav',
    'zlib': 'bench_zlib.zsav',
}
PAIRS = [('uncompressed', 'bytecode'), ('bytecode', 'bytecode (ReadStat)'), ('uncompressed', 'zlib')]
R_COMPARE = ('library(haven); a <- read_sav(commandArgs(TRUE)[1]); b <- read_sav(commandArgs(TRUE)[2]); '
             'print(isTRUE(all.equal(as.data.frame(a), as.data.frame(b), check.attributes = FALSE)))')


def write_files(folder):
    os.makedirs(folder, exist_ok=True)
    if all(os.path.exists(os.path.join(folder, f)) for f in FILES.values()):
        return
    subprocess.run(['pspp', os.path.join(HERE, 'values_files.sps')], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(['readstat', FILES['uncompressed'], FILES['bytecode (ReadStat)']], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
LONG_FILES = ('long_uncompressed.sav', 'long_bytecode.sav')
LONG_GOAL = 3.0
RSS_GOAL_MIB = 64
PINNED = ['taskset', '-c', '0,1']


def write_long_files(folder):
    os.makedirs(folder, exist_ok=True)
    if not all(os.path.exists(os.path.join(folder, f)) for f in LONG_FILES):
        subprocess.run(['pspp', os.path.join(HERE, 'long_string_files.sps')], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
    return [os.path.join(folder, f) for f in LONG_FILES]


def long_strings(cli, folder, runs, with_r):
    a, b = write_long_files(folder)
    print()
    print('long strings, 1,000,000 x A300 | compare ms | two reports ms | ratio (goal <= %.0f) | peak RssAnon MiB '
          '(goal < %d) | R haven ms | x R' % (LONG_GOAL, RSS_GOAL_MIB))
    print('---|---:|---:|---:|---:|---:|---:')
    for prefix, where in (([], '%d cores' % os.cpu_count()), (PINNED, '2 cores')):
        compare, reports, rss = [], [], 0.0
        for _ in range(runs):
            elapsed, peak, _ = run(prefix + [cli, '--compare', a, b])
            compare.append(elapsed)
            rss = max(rss, peak)
            reports.append(run(prefix + [cli, a])[0] + run(prefix + [cli, b])[0])
        c, r = statistics.median(compare), statistics.median(reports)
        r_text, r_ratio = '-', '-'
        if with_r:
            r_time = run(prefix + ['Rscript', '-e', R_COMPARE, a, b])[0]
            r_text, r_ratio = '%.0f' % (r_time * 1000), '%.3f' % (c / r_time)
        print('%s | %.0f | %.0f | %.2f | %.1f | %s | %s' % (where, c * 1000, r * 1000, c / r, rss, r_text, r_ratio))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cli', required=True)
    parser.add_argument('--dir', required=True)
    parser.add_argument('--runs', type=int, default=7)
    parser.add_argument('--no-r', action='store_true', help='leave out R haven')
    parser.add_argument('--report-bench', help='morvanik_report_check_bench, for the report with and without the check')
    args = parser.parse_args()
    write_files(args.dir)
    path = {name: os.path.join(args.dir, f) for name, f in FILES.items()}
    cores = os.cpu_count() or 1

    print('pair | values compare ms | byte-level ms | x byte-level | R haven ms | x R | peak RssAnon MiB | verdict')
    print('---|---:|---:|---:|---:|---:|---:|---')
    for a, b in PAIRS:
        values, rss, out = median_run([args.cli, '--compare', path[a], path[b]], args.runs)
        verdict = next((l for l in out.splitlines() if l.startswith('values ')), '?')
        if b == 'zlib':
            byte_text, ratio = '-', '-'
        else:
            byte_level = median_run([args.cli, '--csv', path[a], path[b]], args.runs)[0]
            byte_text, ratio = '%.0f' % (byte_level * 1000), '%.2f' % (values / byte_level)
        if args.no_r:
            r_text, r_ratio = '-', '-'
        else:
            r_time = run(['Rscript', '-e', R_COMPARE, path[a], path[b]])[0]
            r_text, r_ratio = '%.0f' % (r_time * 1000), '%.3f' % (values / r_time)
        print('%s / %s | %.0f | %s | %s | %s | %s | %.1f | %s' % (a, b, values * 1000, byte_text, ratio, r_text,
                                                               r_ratio, rss, verdict))

    print()
    print('zlib blocks inflated by | uncompressed / zlib ms | peak RssAnon MiB')
    print('---|---:|---:')
    for jobs in sorted({1, 2, cores}):
        elapsed, rss, _ = median_run([args.cli, '-j', str(jobs), '--compare', path['uncompressed'], path['zlib']],
                                     args.runs)
        print('%d thread%s | %.0f | %.1f' % (jobs, '' if jobs == 1 else 's', elapsed * 1000, rss))

    long_strings(args.cli, args.dir, args.runs, not args.no_r)

    if args.report_bench:
        print()
        subprocess.run([args.report_bench] + [path[name] for name in ('uncompressed', 'bytecode', 'bytecode (ReadStat)')]
                       + ['--runs', str(max(args.runs, 15))], check=True)


main()
