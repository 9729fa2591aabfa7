#!/bin/bash
# An archive of 300 small SPSS files that PSPP writes, no two alike: four shards of
# folders 2019/ to 2022/ with subfolders, and two files at its top.
#   make_archive.sh ARCHIVE PSPP
set -euo pipefail
archive=$1 pspp=$2
rm -rf "$archive"
mkdir -p "$archive"
syntax=$archive/../make_archive.sps
{
    echo 'DATA LIST LIST /id (F4.0) name (A12) score (F6.1).'
    echo 'BEGIN DATA'
    for id in 1 2 3 4 5 6; do echo "$id \"case$id\" $((id * 7)).5"; done
    echo 'END DATA.'
    number=0
    for year in 2019 2020 2021 2022; do
        for batch in a b c; do
            mkdir -p "$archive/$year/$batch"
            for file in $(seq 1 25); do
                number=$((number + 1))
                # Each file's values differ; every third is stored uncompressed.
                echo "COMPUTE score = score + 1."
                if (( number % 3 == 0 )); then
                    echo "SAVE OUTFILE=\"$archive/$year/$batch/survey$number.sav\" /UNCOMPRESSED."
                else
                    echo "SAVE OUTFILE=\"$archive/$year/$batch/survey$number.sav\" /COMPRESSED."
                fi
            done
        done
    done
    echo 'COMPUTE score = score + 1.'
    echo "SAVE OUTFILE=\"$archive/index.sav\"."
    echo 'COMPUTE score = score + 1.'
    echo "SAVE OUTFILE=\"$archive/codebook.sav\"."
} > "$syntax"
"$pspp" -O format=txt -o /dev/null "$syntax" > /dev/null
