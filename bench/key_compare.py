#!/usr/bin/env python3
"""The compare by key of morvanik-cli on a million interviews of 62 variables: a file
sorted by its key against the same cases shuffled, beside the compare by position of two
sorted copies and R's haven reading both files, merging them by the key and comparing;
then --differences of a million differing values beside the compare without it.

Prints the figures; nothing fails on a time. The files are written once by PSPP into --dir
and kept there.

    key_compare.py --cli build/native/cli/morvanik-cli --dir build/native/bench/key
"""
import argparse
import os
import subprocess

from bench_support import median_run, processor_name, run

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ['key_sorted.sav', 'key_sorted_copy.sav', 'key_shuffled.sav', 'key_sorted.zsav', 'key_sorted_copy.zsav',
         'key_shuffled.zsav', 'key_changed.sav']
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cli', required=True)
    parser.add_argument('--dir', required=True)
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--no-r', action='store_true', help='leave out R haven')
    args = parser.parse_args()
    write_files(args.dir)
    path = {name: os.path.join(args.dir, name) for name in FILES}
    print('on %s, %d cores' % (processor_name(), os.cpu_count() or 1))
    print()
    print('storage | by position, sorted pair ms | by key, sorted / shuffled ms | x by position | '
          'by key, sorted / sorted ms | R haven ms | x R | peak RssAnon MiB')
    print('---|---:|---:|---:|---:|---:|---:|---:')
    for storage, suffix in (('bytecode', '.sav'), ('zlib', '.zsav')):
        sorted_a, copy, shuffled = ('key_sorted' + suffix, 'key_sorted_copy' + suffix, 'key_shuffled' + suffix)
        position = median_run([args.cli, '--compare', path[sorted_a], path[copy]], args.runs)[0]
        keyed, rss, _ = median_run([args.cli, '--compare', path[sorted_a], path[shuffled], '--key', 'id'], args.runs)
        in_order = median_run([args.cli, '--compare', path[sorted_a], path[copy], '--key', 'id'], args.runs)[0]
        if args.no_r:
            r_text, r_ratio = '-', '-'
        else:
            r_time = run(['Rscript', '-e', R_MERGE, path[sorted_a], path[shuffled]])[0]
            r_text, r_ratio = '%.0f' % (r_time * 1000), '%.3f' % (keyed / r_time)
        print('%s | %.0f | %.0f | %.2f | %.0f | %s | %s | %.1f' % (storage, position * 1000, keyed * 1000,
                                                                keyed / position, in_order * 1000, r_text, r_ratio,
                                                                rss))
    print()
    differences = os.path.join(args.dir, 'differences.csv')
    plain = median_run([args.cli, '--compare', path['key_sorted.sav'], path['key_changed.sav']], args.runs)[0]
    written = median_run([args.cli, '--compare', path['key_sorted.sav'], path['key_changed.sav'], '--differences',
                          differences], args.runs)[0]
    rows = sum(1 for _ in open(differences, 'rb')) - 1
    size = os.path.getsize(differences)
    os.remove(differences)
    print('a million differing values | ms | rows | CSV MiB')
    print('---|---:|---:|---:')
    print('compare by position | %.0f | - | -' % (plain * 1000))
    print('the same with --differences | %.0f | %d | %.1f' % (written * 1000, rows, size / 1048576.0))


main()
