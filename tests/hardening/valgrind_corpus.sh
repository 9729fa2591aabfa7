#!/bin/sh
# Writes the real-file corpus with PSPP into WORK_DIR and runs morvanik-cli over it,
# and over the bundled sample, under valgrind's memcheck; any error fails the run.
# Usage: valgrind_corpus.sh CLI SYNTAX SAMPLE WORK_DIR
set -eu

cli=$1
syntax=$2
sample=$3
work=$4

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && LC_ALL=C.UTF-8 pspp "$syntax" > pspp.log)
set -- "$sample" "$work"/*.sav
[ "$#" -ge 4 ] || { echo "PSPP wrote too few files into $work" >&2; exit 1; }

# Each file once as a report, once in JSON and once compared with the sample, so that
# every command of the tool runs under the checker.
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --track-origins=yes --quiet "$cli" "$@" > "$work/report.txt"
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --track-origins=yes --quiet "$cli" --json "$@" > "$work/report.json"
status=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --track-origins=yes --quiet "$cli" --compare "$sample" "$work/corpus_compressed_weighted.sav" \
    > "$work/compare.txt" || status=$?
# --compare says 1 when the files differ, which these do; 99 is valgrind's.
[ "$status" -le 1 ] || exit "$status"
# The record reader on each file, as text and as JSON.
for file in "$@"; do
    for form in "" --json; do
        valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
            --track-origins=yes --quiet "$cli" --records "$file" $form > "$work/records.txt"
    done
done
echo "valgrind found no error in morvanik-cli over $# files"
