#!/usr/bin/env python3
"""The dictionary at scale: --records and the dictionary part of --compare on a file of
20,000 variables with labels and value labels, and its plain report beside cksum; and
--records of the same survey whose one set of value labels only half its variables share.

    bench/dictionary.py --cli build/native/cli/morvanik-cli \
        --bench build/native/bench/morvanik_dictionary_bench --dir build/native/bench/dictionary

PSPP writes the file, a copy with one value label changed and the half-labelled one,
unless they are already there. Then morvanik_dictionary_bench times the record reader and the dictionary
compare inside one process, and the whole morvanik-cli --records and --compare are
timed as processes, round after round. Prints median wall times beside the goal of
50 ms. The plain report and cksum of the same file run in turn, round after round, on
every core and both pinned to two (taskset -c 0,1), and their ratio is set beside its
goal of 2; nothing fails on a time.
"""
import argparse
import os
import statistics
import subprocess
import time

VARIABLES = 20000
HALF = VARIABLES // 2
GOAL_MS = 50.0
REPORT_GOAL = 2.0
PINNED = ["taskset", "-c", "0,1"]


def syntax(changed, labelled=VARIABLES):
    """PSPP syntax of the survey; changed: one value label of one variable differs;
    labelled: how many variables, from the first, share the set of value labels."""
    lines = ["DATA LIST LIST /v1 (F8.2).", "BEGIN DATA", "1", "END DATA."]
    lines.append("NUMERIC v2 TO v%d (F8.2)." % VARIABLES)
    labels = ["VARIABLE LABELS"]
    for i in range(1, VARIABLES + 1):
        labels.append("  %sv%d \"Question %d of the survey\"" % ("/" if i > 1 else "", i, i))
    lines.append("\n".join(labels) + ".")
    lines.append('VALUE LABELS v1 TO v%d 1 "strongly disagree" 2 "disagree" 3 "agree" 4 "strongly agree".'
                 % labelled)
    if changed:
        lines.append('ADD VALUE LABELS v%d 4 "fully agree".' % (VARIABLES // 2))
    return "\n".join(lines) + "\n"


def write_files(folder):
    shapes = [("survey.sav", False, VARIABLES), ("survey_changed.sav", True, VARIABLES),
              ("survey_half_labelled.sav", False, HALF)]
    paths = [os.path.join(folder, name) for name, _, _ in shapes]
    os.makedirs(folder, exist_ok=True)
    for number, ((_, changed, labelled), path) in enumerate(zip(shapes, paths)):
        if os.path.exists(path):
            continue
        script = os.path.join(folder, "write_%d.sps" % number)
        with open(script, "w") as out:
            out.write(syntax(changed, labelled) + 'SAVE OUTFILE="%s".\n' % path)
        subprocess.run(["pspp", script], check=True, stdout=subprocess.DEVNULL)
    return paths


def median_ms(command, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def alternating_medians(commands, rounds):
    """Median wall times in ms of commands run in turn each round, so that a machine
    shared with other work loads them alike."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for i, command in enumerate(commands):
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[i].append((time.perf_counter() - start) * 1000)
    return [statistics.median(t) for t in times]


def report_beside_cksum(cli, path, rounds):
    for prefix, where in (([], "%d cores" % os.cpu_count()), (PINNED, "2 cores")):
        report, cksum = alternating_medians([prefix + [cli, path], prefix + ["cksum", path]], rounds)
        print("%-40s median %8.2f ms   cksum %6.2f ms   ratio %5.2f   goal <= %.0f" %
              ("plain report, " + where, report, cksum, report / cksum, REPORT_GOAL))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--rounds", type=int, default=21)
    args = parser.parse_args()
    a, b, half = write_files(args.dir)
    for path in (a, b, half):
        print("file: %s (%d bytes)" % (path, os.path.getsize(path)))
    subprocess.run([args.bench, a, b, str(args.rounds)], check=True)
    records = median_ms([args.cli, "--records", a], args.rounds)
    compare = median_ms([args.cli, "--compare", a, b], args.rounds)
    print("%-40s median %8.2f ms   goal %.0f ms" % ("morvanik-cli --records (process)", records, GOAL_MS))
    half_records = median_ms([args.cli, "--records", half], args.rounds)
    print("%-40s median %8.2f ms   goal %.0f ms   (%d of %d variables share the set)" %
          ("morvanik-cli --records, half labelled", half_records, GOAL_MS, HALF, VARIABLES))
    print("%-40s median %8.2f ms   (regions, definitions and values)" % ("morvanik-cli --compare (process)", compare))
    report_beside_cksum(args.cli, a, args.rounds)


if __name__ == "__main__":
    main()
