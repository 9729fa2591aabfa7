#!/bin/sh
# Writes the interop files with PSPP and ReadStat into DIR, and next to each file
# what both programs say about it when they read it back:
#   FILE.pspp.csv      PSPP's SYSFILE INFO
#   FILE.readstat.txt  ReadStat's metadata listing
# window.txt holds the clock (seconds since 1970, UTC) before and after writing,
# versions.txt the two writers' version lines.
# Usage: write_files.sh DIR SYNTAX_DIR READSTAT_WRITE
# READSTAT_WRITE is the small program that writes through the ReadStat library.
set -eu

dir=$1
syntax=$2
readstat_write=$3

rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

# The header's creation date and time are local time; pin them to UTC so the test
# can hold them against the clock.
TZ=UTC
LC_ALL=C.UTF-8
export TZ LC_ALL

date +%s > window.txt
pspp --version | head -n 1 > versions.txt
readstat --version | head -n 1 >> versions.txt

for script in small large zero cases_999 display_width_999 end_code_in_last_value long_strings; do
    pspp "$syntax/$script.sps" > "$script.log"
done

# The header's case size (offset 68) as older ReadStat releases leave it, 0, and as
# "unknown", -1.
with_case_size() {
    cp pspp_long_strings.sav "$2"
    printf "$1" | dd of="$2" bs=1 seek=68 conv=notrunc 2> /dev/null
}
with_case_size '\000\000\000\000' pspp_long_strings_case_size_0.sav
with_case_size '\377\377\377\377' pspp_long_strings_case_size_unknown.sav
for file in pspp_long_strings.sav pspp_long_strings.zsav; do
    pspp-convert "$file" "$file.csv"
done

# ReadStat 1.1.8 crashes converting any weighted file, so it only gets unweighted
# sources; and it writes no file at all for zero rows (while still exiting with 0),
# so the zero-case files are PSPP's alone.
readstat pspp_small_uncompressed.sav small.dta 2> /dev/null
readstat small.dta readstat_small_from_dta.sav 2> /dev/null
readstat small.dta readstat_small_zcompressed.zsav 2> /dev/null
readstat pspp_large_compressed.sav large.dta 2> /dev/null
readstat large.dta readstat_large_from_dta.sav 2> /dev/null
readstat pspp_999_cases.sav cases_999.dta 2> /dev/null
readstat cases_999.dta readstat_999_cases.sav 2> /dev/null
readstat "$syntax/readstat_data.csv" "$syntax/readstat_schema.json" readstat_from_csv.sav 2> /dev/null

# The library itself writes what the tool can't.
"$readstat_write" readstat_lib_compressed_weighted.sav rows 5 weighted
"$readstat_write" readstat_lib_uncompressed_weighted.sav none 10001 weighted
"$readstat_write" readstat_lib_zero_compressed_weighted.sav rows 0 weighted
"$readstat_write" readstat_lib_zero_uncompressed.sav none 0 unweighted

for file in *.sav *.zsav; do
    readstat "$file" > "$file.readstat.txt"
    printf "SYSFILE INFO FILE='%s'.\n" "$file" > sysfile_info.sps
    pspp -O format=csv sysfile_info.sps > "$file.pspp.csv"
done

date +%s >> window.txt
