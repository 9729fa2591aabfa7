#!/usr/bin/env python3
"""Writes analysis/text/unicode_tables.cpp from Debian's unicode-data:

    python3 tools/unicode_tables_gen.py /usr/share/unicode > analysis/text/unicode_tables.cpp

The tables names are matched by (full decompositions, canonical combining classes,
full case folding) and the display widths a terminal gives (East Asian wide and full
width, and the marks that take no column). A test runs this again and compares.
"""
import os
import sys

HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3
# Hangul vowels and final consonants a terminal draws inside the syllable before them.
JAMO_JOINING = (0x1160, 0x11FF)
SOFT_HYPHEN = 0x00AD


def read_fields(path):
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    first, _, last = text.partition("..")
    return int(first, 16), int(last or first, 16)


def unicode_data(folder):
    """Decompositions (compatibility ones too) and combining classes by code point."""
    decompositions, classes, categories = {}, {}, {}
    range_first = None
    for fields in read_fields(os.path.join(folder, "UnicodeData.txt")):
        code, name, category, combining, mapping = int(fields[0], 16), fields[1], fields[2], int(fields[3]), fields[5]
        if name.endswith(", First>"):
            range_first = code
            continue
        first = range_first if name.endswith(", Last>") else code
        range_first = None
        for point in range(first, code + 1):
            categories[point] = category
            if combining:
                classes[point] = combining
        if mapping:
            parts = mapping.split()
            if parts[0].startswith("<"):
                parts = parts[1:]
            decompositions[code] = [int(part, 16) for part in parts]
    return decompositions, classes, categories


def full_decomposition(code, decompositions):
    if code not in decompositions:
        return [code]
    result = []
    for part in decompositions[code]:
        result.extend(full_decomposition(part, decompositions))
    return result


def case_foldings(folder):
    """Full case folding: the C (common) and F (full) mappings."""
    foldings = {}
    for fields in read_fields(os.path.join(folder, "CaseFolding.txt")):
        if fields[1] in ("C", "F"):
            foldings[int(fields[0], 16)] = [int(part, 16) for part in fields[2].split()]
    return foldings


def ranges(points):
    """Sorted code points joined into [first, last] runs."""
    runs = []
    for point in sorted(points):
        if runs and runs[-1][1] + 1 == point:
            runs[-1][1] = point
        else:
            runs.append([point, point])
    return runs


def wide_points(folder):
    points = set()
    for fields in read_fields(os.path.join(folder, "EastAsianWidth.txt")):
        if fields[1] in ("W", "F"):
            first, last = code_range(fields[0])
            points.update(range(first, last + 1))
    return points


def zero_width_points(categories):
    points = {code for code, category in categories.items() if category in ("Mn", "Me", "Cf")}
    points.discard(SOFT_HYPHEN)
    points.update(range(JAMO_JOINING[0], JAMO_JOINING[1] + 1))
    return points


def write_mappings(out, name, mappings):
    """A sorted table of {code, first, length} into a pool of code points."""
    pool = []
    rows = []
    for code in sorted(mappings):
        rows.append((code, len(pool), len(mappings[code])))
        pool.extend(mappings[code])
    out.write("const uint32_t k%sPool[] = {\n" % name)
    for i in range(0, len(pool), 8):
        out.write("    " + " ".join("0x%05X," % point for point in pool[i:i + 8]) + "\n")
    out.write("};\n")
    out.write("const UnicodeMapping k%s[] = {\n" % name)
    for row in rows:
        out.write("    {0x%05X, %d, %d},\n" % row)
    out.write("};\n")
    out.write("const size_t k%sCount = sizeof k%s / sizeof k%s[0];\n\n" % (name, name, name))


def write_ranges(out, name, runs, values=None):
    out.write("const UnicodeRange k%s[] = {\n" % name)
    for first, last in runs:
        value = values[first] if values else 0
        out.write("    {0x%05X, 0x%05X, %d},\n" % (first, last, value))
    out.write("};\n")
    out.write("const size_t k%sCount = sizeof k%s / sizeof k%s[0];\n\n" % (name, name, name))


def class_runs(classes):
    runs = []
    for point in sorted(classes):
        if runs and runs[-1][1] + 1 == point and classes[runs[-1][0]] == classes[point]:
            runs[-1][1] = point
        else:
            runs.append([point, point])
    return runs


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    decompositions, classes, categories = unicode_data(folder)
    full = {code: full_decomposition(code, decompositions) for code in decompositions
            if not HANGUL_FIRST <= code <= HANGUL_LAST}
    out = sys.stdout
    out.write("/* Written by tools/unicode_tables_gen.py from Debian's unicode-data; regenerate, don't edit. */\n")
    out.write('#include "text/unicode_tables.h"\n\n')
    write_mappings(out, "Decompositions", full)
    write_mappings(out, "CaseFoldings", case_foldings(folder))
    write_ranges(out, "CombiningClasses", class_runs(classes), classes)
    write_ranges(out, "WideRanges", ranges(wide_points(folder)))
    write_ranges(out, "ZeroWidthRanges", ranges(zero_width_points(categories)))


if __name__ == "__main__":
    main()
