#!/usr/bin/env python3
"""The Windows package, as a user gets it: unpacks the ZIP, checks what it holds and
the version resources of its programs, and puts it in C:\\MORVANIK of a fresh Wine
prefix. It merges the packaged open-with-morvanik.reg and starts the registered open command
on the sample, kept in a folder whose name has a blank, with visual styles on (Wine's
theme active, the programs' manifest asking for common controls 6). The window must
show the report that the packaged morvanik-cli.exe prints for the same path, and the
toolbar must be drawn in the button-face colour: its background and the recoloured
backgrounds of its images.

usage: package_under_wine.py ZIP SAMPLE DRIVER VERSION   (under xvfb-run)
DRIVER is the end-to-end tests' morvanik-test-driver.exe; Wine is named by the
environment (wine_programs.py).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
from screen_image import read_ppm  # noqa: E402
from wine_programs import WINE, WINESERVER  # noqa: E402

WINE_SECONDS = 120
PROGRAMS = ("morvanik.exe", "morvanik-cli.exe")
CONTENTS = {"morvanik.exe", "morvanik-cli.exe", "MORVANIK.TXT", "LICENSE", "open-with-morvanik.reg"}
SUPPORTED_OS = (
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
)
BITMAP_GREY = (192, 192, 192)  # the toolbar strip's background before recolouring
# A button face that no theme uses, so that a recoloured pixel can't be mistaken for another.
BUTTON_FACE = (200, 170, 120)
# The save image encloses 20 grey pixels that the flood fill can't reach.
MOST_GREY_PIXELS = 40
LEAST_FACE_SHARE = 0.75
PROBE_WAIT_MS = 60000
POLL_SECONDS = 0.5
INSTALL_FOLDER = r"C:\MORVANIK"
SAMPLE_FOLDER = "sample files"  # a blank, so that an unquoted %1 would split the path
OPEN_COMMAND_KEY = r"HKCU\Software\Classes\Applications\morvanik.exe\shell\open\command"
OPEN_COMMAND = '"C:\\MORVANIK\\morvanik.exe" "%1"'

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def utf16(text):
    return text.encode("utf-16-le")


def check_version_resource(name, data, version):
    """VERSIONINFO strings are UTF-16: each name is followed by its value within a few bytes."""
    for key, value in (("ProductName", "MORVANIK"), ("ProductVersion", version),
                       ("FileVersion", version), ("OriginalFilename", name)):
        at = data.find(utf16(key) + b"\0\0")
        found = at >= 0 and data.find(utf16(value) + b"\0\0", at, at + 128) >= 0
        check(found, "%s: VERSIONINFO lacks %s \"%s\"" % (name, key, value))
    start = data.find(b"<assembly")
    end = data.find(b"</assembly>", start)
    if not check(start >= 0 and end > start, "%s: no application manifest" % name):
        return
    manifest = data[start:end].decode("utf-8", "replace")
    check("Microsoft.Windows.Common-Controls" in manifest and 'version="6.0.0.0"' in manifest,
          "%s: the manifest doesn't ask for common controls 6" % name)
    for os_id in SUPPORTED_OS:
        check(os_id in manifest, "%s: the manifest lacks supportedOS %s" % (name, os_id))


def unpack(zip_path, folder):
    with zipfile.ZipFile(zip_path) as package:
        names = package.namelist()
        # One folder, so that unpacking the ZIP in C:\ gives the C:\MORVANIK that the
        # registry file names.
        top = "MORVANIK/"
        check(set(names) == {top} | {top + name for name in CONTENTS},
              "the ZIP holds %s, not the five files in a folder %s" % (sorted(names), top))
        package.extractall(folder)
    return os.path.join(folder, top)


def wine_environment(prefix):
    environment = dict(os.environ)
    environment.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    return environment


def wine_run(arguments, environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=None):
    """A Windows program under Wine, run to its end; its standard output and error
    are kept unless other files are given for them."""
    return subprocess.run([WINE] + arguments, env=environment, stdout=stdout, stderr=stderr, cwd=cwd,
                          timeout=WINE_SECONDS)


def wine_server_wait(environment):
    subprocess.run([WINESERVER, "-w"], env=environment, check=True, timeout=WINE_SECONDS)


def make_prefix(prefix, environment):
    if wine_run(["wineboot", "--init"], environment).returncode != 0:
        raise RuntimeError("wineboot couldn't make the prefix " + prefix)
    wine_server_wait(environment)
    colour = "%d %d %d" % BUTTON_FACE
    if wine_run(["reg", "add", r"HKCU\Control Panel\Colors", "/v", "ButtonFace", "/t", "REG_SZ", "/d", colour,
                 "/f"], environment).returncode != 0:
        raise RuntimeError("reg add couldn't set the button face")
    wine_server_wait(environment)


def screenshot():
    """The whole X screen as (width, height, RGB bytes)."""
    return read_ppm(subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                   stdout=subprocess.PIPE, check=True, timeout=WINE_SECONDS).stdout)


def check_toolbar(rect, face):
    left, top, right, bottom = rect
    width, height, pixels = screenshot()
    counts = {}
    for y in range(max(top, 0), min(bottom, height)):
        for x in range(max(left, 0), min(right, width)):
            at = 3 * (y * width + x)
            pixel = tuple(pixels[at:at + 3])
            counts[pixel] = counts.get(pixel, 0) + 1
    total = sum(counts.values())
    if not check(total > 0, "the toolbar %s lies off the screen" % (rect,)):
        return
    face_share = counts.get(face, 0) / total
    grey = counts.get(BITMAP_GREY, 0)
    common = sorted(counts.items(), key=lambda item: -item[1])[:4]
    print("toolbar %s: %d pixels, button face %.0f%%, bitmap grey %d, most common %s"
          % (rect, total, 100 * face_share, grey, common), flush=True)
    check(face_share >= LEAST_FACE_SHARE,
          "only %.0f%% of the toolbar is the button face %s" % (100 * face_share, face))
    check(grey <= MOST_GREY_PIXELS,
          "%d toolbar pixels keep the bitmap's grey: the images weren't recoloured" % grey)


def registered_open_command(reg_file, environment):
    """Merges the .reg file as a user would and reads back the open command it registers."""
    # Wine's drive Z: is the Unix root; a Unix path would read as a switch.
    windows_path = "Z:" + os.path.abspath(reg_file).replace("/", "\\")
    merged = wine_run(["regedit", "/S", windows_path], environment)
    check(merged.returncode == 0, "regedit couldn't merge %s" % reg_file)
    wine_server_wait(environment)
    query = wine_run(["reg", "query", OPEN_COMMAND_KEY, "/ve"], environment)
    for line in query.stdout.decode("ascii", "replace").splitlines():
        if "REG_SZ" in line:
            return line.split("REG_SZ", 1)[1].strip()
    check(False, "the .reg file registers no open command under %s" % OPEN_COMMAND_KEY)
    return ""


# Wine has been seen not to start the driver now and then: its answer file stays empty.
# Each such start is logged and the driver started again, up to this many times in a
# whole run; one more fails the test, so that a program that doesn't start at all
# can't hide behind the restarts.
DRIVER_RESTARTS_ALLOWED = 2
driver_restarts = []


def driver_once(driver_path, folder, environment, verb):
    """The driver's answer line, or "" when it gave none: Wine failed to start it."""
    answer_path = os.path.join(folder, "driver-answer.txt")
    errors_path = os.path.join(folder, "driver-errors.txt")
    with open(answer_path, "wb") as answer, open(errors_path, "wb") as errors:
        run = wine_run([driver_path] + list(verb), environment, stdout=answer, stderr=errors, cwd=folder)
    with open(answer_path, "rb") as answer:
        line = answer.read().decode("latin-1").split("\n", 1)[0].rstrip("\r")
    if not line:
        with open(errors_path, "rb") as errors:
            said = errors.read()[-500:]
        driver_restarts.append(verb[0])
        print("WARNING: Wine didn't start the driver for %s (no answer, status %d, %d of %d restarts "
              "allowed in a run), its errors: %r" % (verb[0], run.returncode, len(driver_restarts),
                                                    DRIVER_RESTARTS_ALLOWED, said), flush=True)
    return line


def driver(driver_path, folder, environment, *verb):
    """One command of the end-to-end tests' driver (tests/wine/driver.cpp), run once:
    its answer fields after "ok", or None after "fail". The answer goes through a file:
    a program that the driver launches inherits its standard handles, and a pipe would
    stay open as long as that program runs. A driver that Wine didn't start is started
    again while the run's restarts last, unless it may have launched the program
    before it went."""
    line = driver_once(driver_path, folder, environment, verb)
    while not line and verb[0] != "launch" and len(driver_restarts) <= DRIVER_RESTARTS_ALLOWED:
        line = driver_once(driver_path, folder, environment, verb)
    fields = line.split("\t")
    if fields[0] != "ok":
        print("driver %s answered %r" % (verb[0], line), flush=True)
        return None
    return fields[1:]


def wait_for_report(driver_path, folder, environment):
    """The pane's text once it holds some, or b"" when the window shows none in time."""
    if driver(driver_path, folder, environment, "find-main", str(PROBE_WAIT_MS)) is None:
        return b""
    deadline = time.monotonic() + PROBE_WAIT_MS / 1000
    while time.monotonic() < deadline:
        answer = driver(driver_path, folder, environment, "pane-text")
        if answer and answer[0]:
            return bytes.fromhex(answer[0])
        time.sleep(POLL_SECONDS)
    return b""


def run_program(folder, driver_path, environment):
    command = registered_open_command(os.path.join(folder, "open-with-morvanik.reg"), environment)
    check(command == OPEN_COMMAND, "the open command is %r, not %r" % (command, OPEN_COMMAND))
    sample = "%s\\%s\\example.sav" % (INSTALL_FOLDER, SAMPLE_FOLDER)
    # As the shell does: the registered command, with the path put in for %1.
    launch = command.replace("%1", sample).encode("ascii").hex()
    started = driver(driver_path, folder, environment, "launch", launch) is not None
    if not started:
        # The driver may have gone before it answered; the window tells whether it launched.
        started = driver(driver_path, folder, environment, "find-main", str(PROBE_WAIT_MS)) is not None
    if not check(started, "the open command didn't start"):
        return
    pane = wait_for_report(driver_path, folder, environment)
    if not check(pane != b"", "the window didn't show a report"):
        return
    cli = wine_run([os.path.join(folder, "morvanik-cli.exe"), sample], environment, cwd=folder)
    check(cli.returncode == 0, "morvanik-cli.exe failed: %r" % cli.stderr)
    check(pane.startswith(b"\r\n" + sample.encode("ascii") + b"\r\n"),
          "the pane doesn't report on %s: %r" % (sample, pane[:200]))
    check(b"CRC32 of header" in pane, "the pane holds no report: %r" % pane[:200])
    check(pane == cli.stdout, "the pane's text differs from morvanik-cli.exe's report:\n%r\n%r"
          % (pane, cli.stdout))
    face = tuple(int(v) for v in (driver(driver_path, folder, environment, "button-face") or [0, 0, 0]))
    check(face == BUTTON_FACE, "the button face is %s, not the %s set for the test" % (face, BUTTON_FACE))
    # geometry: screen size, window, client on the screen, then the toolbar in client coordinates.
    geometry = driver(driver_path, folder, environment, "geometry")
    if check(geometry is not None and len(geometry) >= 14, "no geometry: %r" % geometry):
        client_left, client_top = int(geometry[6]), int(geometry[7])
        left, top, right, bottom = (int(v) for v in geometry[10:14])
        check_toolbar((client_left + left, client_top + top, client_left + right, client_top + bottom), face)


def main():
    zip_path, sample, driver_path, version = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="morvanik-package-")
    prefix = os.path.join(work, "wineprefix")
    environment = wine_environment(prefix)
    try:
        unpacked = unpack(zip_path, os.path.join(work, "unpacked"))
        for name in PROGRAMS:
            with open(os.path.join(unpacked, name), "rb") as program:
                check_version_resource(name, program.read(), version)
        make_prefix(prefix, environment)
        folder = os.path.join(prefix, "drive_c", "MORVANIK")
        shutil.move(unpacked, folder)
        os.mkdir(os.path.join(folder, SAMPLE_FOLDER))
        shutil.copy(sample, os.path.join(folder, SAMPLE_FOLDER, "example.sav"))
        run_program(folder, driver_path, environment)
        check(len(driver_restarts) <= DRIVER_RESTARTS_ALLOWED,
              "Wine didn't start the driver %d times (for %s), more than the %d restarts allowed"
              % (len(driver_restarts), ", ".join(driver_restarts), DRIVER_RESTARTS_ALLOWED))
    finally:
        subprocess.run([WINESERVER, "-k"], env=environment, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=environment, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("the package starts and works under Wine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
