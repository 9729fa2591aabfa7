#!/usr/bin/env python3
"""The values compare of morvanik-cli on two files of 2 million cases and 18 variables,
beside the byte-level compare of the same pair and R's haven reading and comparing it.

Prints the figures; nothing fails on a time. The files are written once by PSPP (and
ReadStat, for a second bytecode-compressed file) into --dir and kept there.

    values_compare.py --cli build/native/cli/morvanik-cli --dir build/native/bench/values \
        --report-bench build/native/bench/morvanik_report_check_bench

With --report-bench it also times the plain report of each file with and without the
check of the data's end that morvanik-cli runs beside the CRCs.
"""
import argparse
import os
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

    if args.report_bench:
        print()
        subprocess.run([args.report_bench] + [path[name] for name in ('uncompressed', 'bytecode', 'bytecode (ReadStat)')]
                       + ['--runs', str(max(args.runs, 15))], check=True)


main()
