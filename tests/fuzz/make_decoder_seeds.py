#!/usr/bin/env python3
"""Seeds of the case_decoder target from real files: each file's data region behind the
target's control bytes, zlib offsets moved to where the data start in the seed.
Usage: make_decoder_seeds.py OUT_DIR FILE..."""
import os
import struct
import sys

DATA_START = 8      # the target's control bytes
MOST_DATA = 16384   # bytes of uncompressed or bytecode data kept


def data_start(b):
    at = b.find(struct.pack('<ii', 999, 0), 176)
    # a zlib header names its own offset: the real end of the dictionary
    while b[:4] == b'$FL3' and at >= 0 and struct.unpack_from('<q', b, at + 8)[0] != at + 8:
        at = b.find(struct.pack('<ii', 999, 0), at + 1)
    return at + 8


def seed(path):
    b = open(path, 'rb').read()
    compression, = struct.unpack_from('<i', b, 72)
    units, = struct.unpack_from('<i', b, 68)
    count, = struct.unpack_from('<i', b, 80)
    start = data_start(b)
    control = bytes([compression, (units - 1) % 64, 0 if count < 0 or count > 254 else count + 1, 3, 0, 0, 0, 0])
    data = bytearray(b[start:])
    if compression != 2:
        return control + bytes(data[:MOST_DATA])
    shift = start - DATA_START
    header, trailer, length = struct.unpack_from('<qqq', data, 0)
    struct.pack_into('<qq', data, 0, header - shift, trailer - shift)
    t = trailer - start
    blocks, = struct.unpack_from('<i', data, t + 20)
    for k in range(blocks):
        d = t + 24 + 24 * k
        inflated, compressed = struct.unpack_from('<qq', data, d)
        struct.pack_into('<qq', data, d, inflated - shift, compressed - shift)
    return control + bytes(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        with open(os.path.join(out, os.path.basename(path)), 'wb') as f:
            f.write(seed(path))


main()
