"""SPSS system files for the end-to-end tests, written from readable parts: a header,
variable records (one with a label, one long string with its continuation record,
one with missing values), an informational record, the termination record and data.
Each file differs from the others in header, dictionary and data, so that a report of
the wrong file can't pass for the right one."""

import struct

HEADER_SIZE = 176
CREATION_TIME_OFFSET = 4 + 60 + 20 + 8 + 9  # after magic, product, five words, bias, date
END_OF_DATA = 252


def header(product, case_units, compression, weight_index, case_count, date, time):
    fields = (b"$FL2" + product.ljust(60)[:60] +
              struct.pack("<iiiii", 2, case_units, compression, weight_index, case_count) +
              struct.pack("<d", 100.0) + date[:9].ljust(9) + time[:8].ljust(8) +
              b"MORVANIK e2e".ljust(64) + b"\0\0\0")
    assert len(fields) == HEADER_SIZE
    return fields


def variable(kind, name, label=None, missing=()):
    """A variable record: kind 0 numeric, n > 0 a string of n bytes, -1 continuation."""
    record = struct.pack("<iiii", 2, kind, 1 if label else 0, len(missing))
    record += struct.pack("<ii", 0x050802, 0x050802) + name.ljust(8)[:8]
    if label:
        record += struct.pack("<i", len(label)) + label + b"\0" * (-len(label) % 4)
    for value in missing:
        record += struct.pack("<d", value)
    return record


def machine_integer_info():
    return struct.pack("<iiii", 7, 3, 4, 8) + struct.pack("<8i", 1, 0, 1, -1, 1, 1, 2, 1252)


TERMINATION = struct.pack("<ii", 999, 0)


def uncompressed(product=b"@(#) SPSS DATA FILE MORVANIK e2e uncompressed"):
    """Three numeric variables and a 12-byte string (two records), three cases."""
    dictionary = (variable(0, b"AGE", label=b"Age in years") +
                  variable(0, b"INCOME", missing=(-1.0, 99999.0)) +
                  variable(12, b"CITY") + variable(-1, b"") +
                  variable(0, b"WEIGHT") + machine_integer_info() + TERMINATION)
    cases = [(34.0, 41000.5, b"Lyon        ", 1.0), (51.0, -1.0, b"Porto       ", 2.5),
             (27.0, 38250.0, b"Gent        ", 0.5)]
    data = b"".join(struct.pack("<dd", a, i) + c[:8] + c[8:].ljust(8) + struct.pack("<d", w)
                    for a, i, c, w in cases)
    return header(product, 5, 0, 0, len(cases), b"18 Dec 26", b"09:41:07") + dictionary + data


def compressed(product=b"@(#) SPSS DATA FILE MORVANIK e2e compressed"):
    """Weighted, case count not recorded, bytecode data whose end-of-data code has
    three bytes after it."""
    dictionary = (variable(0, b"SCORE", label=b"Test score, first attempt") +
                  variable(0, b"W") + machine_integer_info() + TERMINATION)
    blocks = bytes([110, 101, 253, 100, 112, 102, 120, 101]) + struct.pack("<d", 3.25)
    blocks += bytes([111, 100, 105, 103, END_OF_DATA, 0, 0, 0])
    return header(product, 2, 1, 2, -1, b"01 Jan 27", b"23:59:59") + dictionary + blocks


def not_spss():
    """Plain text long enough to pass the size test, so the magic test fails."""
    return b"This is a text file, not an SPSS system file.\r\n" * 8


def keyed(cases, product=b"@(#) SPSS DATA FILE MORVANIK e2e keyed"):
    """Two numbers a case, ID and SCORE, uncompressed: a pair of these in other orders
    compares by the key ID alone."""
    dictionary = variable(0, b"ID") + variable(0, b"SCORE") + machine_integer_info() + TERMINATION
    data = b"".join(struct.pack("<dd", key, score) for key, score in cases)
    return header(product, 2, 0, 0, len(cases), b"19 Dec 26", b"06:00:00") + dictionary + data
