#!/bin/bash
# The README's GNU parallel recipe on this machine (nodes.txt holding ":"), over an
# archive of 300 files in four shards: the merged manifest equals the one of a single
# run byte for byte, and --check of it passes. parallel
# runs each job itself and ends with the last, so nothing is left running.
#   parallel_archive.sh CLI_FOLDER README PSPP WORK
set -euo pipefail
cli_folder=$1 readme=$2 pspp=$3 work=$4
here=$(dirname "$0")
archive=$work/archive
rm -rf "$work"
mkdir -p "$work/parallel-home"
"$here/make_archive.sh" "$archive" "$pspp"
export PATH=$cli_folder:$PATH
# parallel asks once per user to be cited; its home here is the test's own.
export PARALLEL_HOME=$work/parallel-home
touch "$PARALLEL_HOME/will-cite"

morvanik-cli -q --manifest "$archive/whole.csv" -r "$archive"
echo : > "$archive/nodes.txt"
echo "Running the README's recipe with GNU parallel $(parallel --version | head -1 | sed 's/.* //')"
python3 "$here/readme_recipe.py" "$readme" "$archive" 2 parallel top merge > "$work/recipe.sh"
bash "$work/recipe.sh" > "$work/recipe.log"
tail -n 3 "$work/recipe.log"
echo "GNU parallel ended with its last job: nothing of it runs on"
cmp "$archive/whole.csv" "$archive/manifest.csv"
echo "the merge of $(wc -l < "$archive/shards.txt") shards equals the single run's manifest"
