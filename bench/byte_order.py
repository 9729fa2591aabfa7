#!/usr/bin/env python3
"""Big-endian files beside their little-endian twins: the report, --records and the values
compare on a survey of 2,000 variables (numbers, short strings, 300- and 1000-byte strings)
and 10,000 cases, bytecode-compressed and uncompressed.

    bench/byte_order.py --bench build/native/bench/morvanik_byte_order_bench --dir build/native/bench/byte_order

PSPP writes the files unless they are already there; morvanik_byte_order_bench swaps each
into its big-endian twin in memory and times both. Prints figures beside the goal of 1.2
times the little-endian time; nothing fails on a time.
"""
import argparse
import os
import subprocess

CASES = 10000
NUMBERS, SHORT, LONG, VERY_LONG = 1800, 150, 40, 10


def syntax(folder):
    return "\n".join([
        "INPUT PROGRAM.",
        "LOOP #i = 1 TO %d." % CASES,
        "COMPUTE id = #i.",
        "END CASE.",
        "END LOOP.",
        "END FILE.",
        "END INPUT PROGRAM.",
        "NUMERIC n1 TO n%d (F8.2)." % NUMBERS,
        "STRING s1 TO s%d (A20) /l1 TO l%d (A300) /v1 TO v%d (A1000)." % (SHORT, LONG, VERY_LONG),
        "DO REPEAT x = n1 TO n%d / k = 1 TO %d." % (NUMBERS, NUMBERS),
        "COMPUTE x = MOD(id * k, 997) / 4.",
        "END REPEAT.",
        "DO REPEAT x = s1 TO s%d." % SHORT,
        'COMPUTE x = "an answer".',
        "END REPEAT.",
        "DO REPEAT x = l1 TO l%d." % LONG,
        'COMPUTE x = "a longer answer, written out by the respondent".',
        "END REPEAT.",
        "DO REPEAT x = v1 TO v%d." % VERY_LONG,
        'COMPUTE x = "a note of the interviewer".',
        "END REPEAT.",
        'SAVE OUTFILE="%s" /COMPRESSED.' % os.path.join(folder, "survey_compressed.sav"),
        'SAVE OUTFILE="%s" /UNCOMPRESSED.' % os.path.join(folder, "survey_uncompressed.sav"),
    ]) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True, help="path of morvanik_byte_order_bench")
    parser.add_argument("--dir", required=True, help="the folder to write the files in (under build/)")
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()
    paths = [os.path.join(args.dir, name) for name in ("survey_compressed.sav", "survey_uncompressed.sav")]
    if not all(os.path.exists(p) for p in paths):
        os.makedirs(args.dir, exist_ok=True)
        script = os.path.join(args.dir, "write.sps")
        with open(script, "w") as out:
            out.write(syntax(os.path.abspath(args.dir)))
        subprocess.run(["pspp", script], check=True, stdout=subprocess.DEVNULL)
    for path in paths:
        subprocess.run([args.bench, path, str(args.runs)], check=True)
        print()


if __name__ == "__main__":
    main()
