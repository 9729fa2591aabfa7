#!/bin/sh
# Writes the dictionary pairs into DIR: PSPP's survey and its copies that change one
# thing each, the survey in windows-1252, a German survey in three encodings and in other
# capitals, the same CSV written by PSPP and by ReadStat,
# and PSPP's re-saves of ReadStat's file and of the survey, stored otherwise.
# Usage: write_pairs.sh DIR PAIRS_SOURCE_DIR INTEROP_SYNTAX_DIR
set -eu

dir=$1
source=$2
syntax=$3

rm -rf "$dir"
mkdir -p "$dir"
cp "$source"/*.sps "$syntax/readstat_data.csv" "$dir"
cd "$dir"
LC_ALL=C.UTF-8
export LC_ALL

pspp pairs.sps > pairs.log
pspp encoding.sps > encoding.log
pspp names.sps > names.log
pspp names_1252.sps > names_1252.log
pspp names_latin1.sps > names_latin1.log
pspp pspp_from_csv.sps > pspp_from_csv.log
readstat readstat_data.csv "$syntax/readstat_schema.json" readstat_from_csv.sav 2> /dev/null
pspp resave.sps > resave.log
