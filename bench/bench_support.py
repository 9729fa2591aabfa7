"""What the benchmark scripts share: the header of the .sav files they write, the name
of the processor that their figures come from, and a command's wall time and peak
anonymous memory."""
import platform
import statistics
import struct
import subprocess
import threading
import time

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


def in_turn(commands, number):
    """The commands of round `number` in the order they run: as listed in even rounds, the
    other way round in odd ones. A command run after another came out a few per cent slower
    whichever it was, so each of a pair goes first in half the rounds."""
    return commands if number % 2 == 0 else commands[::-1]


def rss_anon_kib(pid):
    try:
        with open('/proc/%d/status' % pid) as status:
            for line in status:
                if line.startswith('RssAnon:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run(command):
    """Wall time in seconds and the peak RssAnon in MiB, polled every millisecond."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    peak = [0]

    def poll():
        while process.poll() is None:
            peak[0] = max(peak[0], rss_anon_kib(process.pid))
            time.sleep(0.001)

    watcher = threading.Thread(target=poll)
    watcher.start()
    out = process.communicate()[0].decode(errors='replace')
    elapsed = time.perf_counter() - start
    watcher.join()
    return elapsed, peak[0] / 1024.0, out


def median_run(command, runs):
    results = [run(command) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results), results[0][2]
