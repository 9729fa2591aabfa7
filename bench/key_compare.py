#!/usr/bin/env python3
"""The compare by key of morvanik-cli on a million interviews of 62 variables: a file
sorted by its key against the same cases shuffled, beside the compare by position of two
sorted copies and R's haven reading both files, merging them by the key and comparing;
and against a delivery (the cases shuffled, two dropped, three added, five changed); then
--differences of a million differing values beside the compare without it and
beside --csv of as many rows (measured on fewer, scaled).

Prints the figures; nothing fails on a time. The files are written once by PSPP into --dir
and kept there.

    key_compare.py --cli build/native/cli/morvanik-cli --dir build/native/bench/key
"""
import argparse
import os
import statistics
import subprocess

from bench_support import processor_name, run

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ['key_sorted.sav', 'key_sorted_copy.sav', 'key_shuffled.sav', 'key_sorted.zsav', 'key_sorted_copy.zsav',
         'key_shuffled.zsav', 'key_changed.sav', 'key_delivery.sav', 'key_delivery.zsav']
# --csv writes a row a file: a million files are out of reach, so one small file is named
# this many times and the time scaled.
CSV_ROWS = 20000
SMALL_FILE = os.path.join(HERE, '..', 'samples', 'example.sav')
R_MERGE = ('library(haven); a <- as.data.frame(read_sav(commandArgs(TRUE)[1])); '
           'b <- as.data.frame(read_sav(commandArgs(TRUE)[2])); '
           'm <- merge(a, b, by = "id", suffixes = c(".a", ".b")); '
           'differ <- function(x, y) { x <- unclass(x); y <- unclass(y); '
           'sum(xor(is.na(x), is.na(y)) | (!is.na(x) & !is.na(y) & x != y)) }; '
           'n <- setdiff(names(a), "id"); '
           'print(sum(sapply(n, function(v) differ(m[[paste0(v, ".a")]], m[[paste0(v, ".b")]]))))')


def write_files(folder):
    os.makedirs(folder, exist_ok=True)
    if all(os.path.exists(os.path.join(folder, f)) for f in FILES):
        return
    subprocess.run(['pspp', os.path.join(HERE, 'key_files.sps')], cwd=folder, check=True, stdout=subprocess.DEVNULL)


def alternating(commands, runs):
    """Each command once a round, round after round, so that a load that comes and goes
    falls on all alike: the median time and the peak RssAnon of each."""
    results = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            results[name].append(run(command))
    return {name: (statistics.median(r[0] for r in got), max(r[1] for r in got)) for name, got in results.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cli', required=True)
    parser.add_argument('--dir', required=True)
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--no-r', action='store_true', help='leave out R haven')
    args = parser.parse_args()
    write_files(args.dir)
    path = {name: os.path.join(args.dir, name) for name in FILES}
    print('on %s, %d cores; median of %d runs, the commands of each line alternating' %
          (processor_name(), os.cpu_count() or 1, args.runs))
    print()
    print('storage | by position, sorted pair ms | by key, sorted / shuffled ms | x by position | '
          'by key, sorted / sorted ms | by key, sorted / delivery ms | R haven ms | x R | '
          'peak RssAnon MiB: by position / by key')
    print('---|---:|---:|---:|---:|---:|---:|---:|---:')
    for storage, suffix in (('bytecode', '.sav'), ('zlib', '.zsav')):
        sorted_a, copy, shuffled = ('key_sorted' + suffix, 'key_sorted_copy' + suffix, 'key_shuffled' + suffix)
        delivery = 'key_delivery' + suffix
        got = alternating({'position': [args.cli, '--compare', path[sorted_a], path[copy]],
                           'keyed': [args.cli, '--compare', path[sorted_a], path[shuffled], '--key', 'id'],
                           'in_order': [args.cli, '--compare', path[sorted_a], path[copy], '--key', 'id'],
                           'delivery': [args.cli, '--compare', path[sorted_a], path[delivery], '--key', 'id']},
                          args.runs)
        (position, rss_position), (keyed, rss) = got['position'], got['keyed']
        in_order, delivered = got['in_order'][0], got['delivery'][0]
        if args.no_r:
            r_text, r_ratio = '-', '-'
        else:
            r_time = run(['Rscript', '-e', R_MERGE, path[sorted_a], path[shuffled]])[0]
            r_text, r_ratio = '%.0f' % (r_time * 1000), '%.3f' % (keyed / r_time)
        print('%s | %.0f | %.0f | %.2f | %.0f | %.0f | %s | %s | %.1f / %.1f' %
              (storage, position * 1000, keyed * 1000, keyed / position, in_order * 1000, delivered * 1000, r_text,
               r_ratio, rss_position, rss))
    print()
    differences_csv(args, path)


def differences_csv(args, path):
    """--differences of a million values beside --csv of as many rows, this one measured on
    CSV_ROWS rows (one small file named that many times) and scaled to a million."""
    differences = os.path.join(args.dir, 'differences.csv')
    changed = [args.cli, '--compare', path['key_sorted.sav'], path['key_changed.sav']]
    got = alternating({'plain': changed, 'written': changed + ['--differences', differences],
                       'csv': [args.cli, '--csv'] + [SMALL_FILE] * CSV_ROWS}, args.runs)
    rows = sum(1 for _ in open(differences, 'rb')) - 1
    size = os.path.getsize(differences)
    os.remove(differences)
    csv_million = got['csv'][0] * 1000000 / CSV_ROWS
    print('a million differing values | ms | rows | CSV MiB')
    print('---|---:|---:|---:')
    print('compare by position | %.0f | - | -' % (got['plain'][0] * 1000))
    print('the same with --differences | %.0f | %d | %.1f' % (got['written'][0] * 1000, rows, size / 1048576.0))
    print('--csv of %d rows, scaled to a million | %.0f | - | -' % (CSV_ROWS, csv_million * 1000))
    print()
    print('--differences / --csv of as many rows: %.2f' % (got['written'][0] / csv_million))


main()
