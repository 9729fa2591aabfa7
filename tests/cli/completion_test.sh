#!/bin/bash
# The bash completion that the build writes, in a bash of its own in a folder of a few
# files: each row is the words typed so far and what the last one completes to.
#   completion_test.sh COMPLETION WORK
set -uo pipefail
completion=$(realpath "$1") work=$2
export LC_ALL=C
rm -rf "$work"
mkdir -p "$work/deliveries" && cd "$work" && touch march.sav april.ZSAV notes.txt list.csv
rows=(
    "--man|--manifest"
    "--re|--records --recursive"
    "|april.ZSAV deliveries march.sav"
    "--manifest |april.ZSAV deliveries list.csv march.sav notes.txt"
    "--manifest m.csv |april.ZSAV deliveries march.sav"
    "--check l|list.csv"
    "-o |april.ZSAV deliveries list.csv march.sav notes.txt"
    "--merge a.csv b.csv n|notes.txt"
    "--files-from n|notes.txt"
    "-j |"
    "--compare m|march.sav"
    "--compare march.sav n|"
    "-- n|"
    "-r d|deliveries"
)
failed=0
for row in "${rows[@]}"; do
    typed=${row%%|*} expected=${row#*|}
    read -ra words <<< "$typed"
    # A blank at the end, or nothing typed: the word being completed is a new, empty one.
    [[ $typed == *" " || -z $typed ]] && words+=("")
    got=$(bash --norc -c '
        source "$1"; shift
        COMP_WORDS=(morvanik-cli "$@") COMP_CWORD=$#
        _morvanik_cli
        printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' bash "$completion" "${words[@]}")
    if [ "$got" != "$expected" ]; then
        echo "\"$typed\": completed to \"$got\", not \"$expected\""
        failed=1
    fi
done
exit $failed
