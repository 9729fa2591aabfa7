#!/usr/bin/env python3
"""Whether two manifests hold the same bytes but for their roots (columns root, recursive).

    same_but_roots.py A B

A merge of shards records each shard's folder (and the files given for the top) as the
roots of its files, where a single run over the whole tree records the tree's: the one
thing that differs, as it should.
"""
import sys


def without_roots(path):
    """The rows without their roots: root and recursive are the last two cells and hold
    no comma, so they are cut from the right whatever the cells before hold."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    if not lines[0].endswith(b",root,recursive"):
        sys.exit("%s: no columns root and recursive at the end of its first row" % path)
    kept = []
    for line in lines[1:]:
        cells = line.rsplit(b",", 2)
        kept.append(cells[0] if len(cells) == 3 else line)
    return [lines[0]] + kept


def main():
    if without_roots(sys.argv[1]) != without_roots(sys.argv[2]):
        sys.exit("%s and %s differ beyond their roots" % (sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
