"""What the benchmark scripts share: the header of the .sav files they write, and the
name of the processor that their figures come from."""
import platform
import struct

HEADER_SIZE = 176
TERMINATION = struct.pack("<ii", 999, 0)


def sav_header(product, case_units, cases, bias=0.0, label=None):
    """The 176-byte header of an uncompressed file written on 18 Dec 26 at noon; without
    a label, the label's bytes stay zero."""
    header = bytearray(HEADER_SIZE)
    header[0:4] = b"$FL2"
    header[4:64] = product.ljust(60)
    struct.pack_into("<iiiii", header, 64, 2, case_units, 0, 0, cases)
    struct.pack_into("<d", header, 84, bias)
    header[92:101] = b"18 Dec 26"
    header[101:109] = b"12:00:00"
    if label is not None:
        header[109:173] = label.ljust(64)
    return bytes(header)


def processor_name():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"
