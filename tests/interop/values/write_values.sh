#!/bin/sh
# Writes the files of the values tests into DIR with PSPP: the same cases stored
# uncompressed, bytecode-compressed and zlib-compressed, copies with one value changed
# each, PSPP's own reading of each layout as CSV (pspp-convert), numbers in every print
# format with PSPP's own text of each (formats.csv), two deliveries for the compare by
# key with PSPP's merge of them by id (keyed.sps), and ReadStat's copies
# of the uncompressed file, bytecode- and zlib-compressed.
# Usage: write_values.sh DIR SOURCE_DIR
set -eu

dir=$1
source=$2

rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
LC_ALL=C.UTF-8
export LC_ALL

pspp "$source/values.sps" > values.log
pspp "$source/formats.sps" > formats.log
pspp "$source/keyed.sps" > keyed.log
readstat values_uncompressed.sav readstat_values.sav 2> /dev/null
readstat values_uncompressed.sav readstat_values.zsav 2> /dev/null
for file in values_uncompressed.sav values_compressed.sav values_zcompressed.zsav; do
    pspp-convert "$file" "$file.csv"
done
