#!/bin/sh
# Rewrites the committed seed corpora: the fixtures through make_seeds, and files that
# PSPP writes from the hardening corpus syntax, plus the bundled sample; the case
# decoder's from PSPP's and ReadStat's files of its own syntax, which the check of the
# data's end takes whole.
# Usage: make_seeds.sh MAKE_SEEDS_PROGRAM   (from the top of the source tree)
set -eu

program=$1
corpus=tests/fuzz/corpus
top=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$corpus"
mkdir -p "$corpus/analysis"
(cd "$work" && LC_ALL=C.UTF-8 pspp "$top/tests/hardening/corpus.sps" > pspp.log)
cp samples/example.sav "$corpus/analysis/pspp_example.sav"
for file in "$work"/*.sav; do
    cp "$file" "$corpus/analysis/pspp_$(basename "$file")"
done
"$program" "$corpus" "$corpus"/analysis/pspp_*.sav
# The case decoder: the data of PSPP's three layouts and of ReadStat's zlib layout.
(cd "$work" && LC_ALL=C.UTF-8 pspp "$top/tests/fuzz/decoder_seeds.sps" > decoder.log &&
    readstat decoder_uncompressed.sav readstat_decoder.zsav 2> /dev/null &&
    readstat decoder_uncompressed.sav readstat_decoder.sav 2> /dev/null)
python3 tests/fuzz/make_decoder_seeds.py "$corpus/case_decoder" "$work"/decoder_*.sav "$work"/*.zsav
# The check of the data's end: the same files whole, ReadStat's bytecode among them.
mkdir -p "$corpus/data_check"
for file in decoder_uncompressed.sav decoder_compressed.sav readstat_decoder.sav readstat_decoder.zsav; do
    cp "$work/$file" "$corpus/data_check/$file"
done

# The record reader's: the dictionaries of PSPP's and ReadStat's interop files, the
# false termination patterns of both writers among them.
mkdir -p "$corpus/records" "$work/records"
sh tests/interop/dictionary/write_pairs.sh "$work/records/pairs" "$top/tests/interop/dictionary" \
    "$top/tests/interop/syntax" > /dev/null
(cd "$work/records" &&
    LC_ALL=C.UTF-8 pspp "$top/tests/interop/syntax/display_width_999.sps" > /dev/null &&
    LC_ALL=C.UTF-8 pspp "$top/tests/interop/syntax/cases_999.sps" > /dev/null &&
    readstat pspp_999_cases.sav cases_999.dta 2> /dev/null &&
    readstat cases_999.dta readstat_999_cases.sav 2> /dev/null)
for file in "$work"/records/pairs/*.sav "$work"/records/*.sav; do
    cp "$file" "$corpus/records/$(basename "$file")"
done
# Every reader of a file's words starts from files in both byte orders.
"$program" --big-endian-twins "$corpus/analysis" "$corpus/records" "$corpus/data_check"
ls "$corpus"/* | wc -l
