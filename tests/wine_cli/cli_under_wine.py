#!/usr/bin/env python3
"""morvanik-cli.exe under Wine, as a user at a Windows console works it: wildcards the
tool expands itself, folders, paths longer than MAX_PATH, names in Greek, Chinese and
with an emoji, long --files-from lists, and the console's conventions. Each group runs
in a Wine prefix of its own, made afresh.

usage: cli_under_wine.py --cli EXE --sample SAV --work DIR --prefix-script SH --wine WINE64 --wineserver WINESERVER GROUP
"""
import argparse
import csv
import io
import json
import os
import shutil
import subprocess
import sys

RUN_SECONDS = 300
FOLDER = "C:\\w"
GREEK = "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"
CHINESE = "\u4e2d\u6587\u6570\u636e"
EMOJI = "\U0001F600"
LATIN1 = "caf\u00e9"   # in the ANSI code page (1252): the report carries its byte E9
ANSI = "cp1252"
LIST_ENTRIES = 5000
LONG_PATH_LENGTH = 300

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


class Prefix:
    """A fresh Wine prefix, and morvanik-cli.exe run in it."""

    def __init__(self, args):
        self.args = args
        self.path = os.path.join(args.work, args.group, "prefix")
        shutil.rmtree(os.path.dirname(self.path), ignore_errors=True)
        os.makedirs(os.path.dirname(self.path))
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                        # Unix arguments reach Wine in UTF-8; the ANSI code page is then 1252.
                        LC_ALL="C.UTF-8")
        script_env = dict(self.env, WINE=args.wine, WINESERVER=args.wineserver)
        subprocess.run(["sh", args.prefix_script, self.path], env=script_env, check=True)
        self.drive_c = os.path.join(self.path, "drive_c")
        with open(args.sample, "rb") as f:
            self.sample = f.read()

    def close(self):
        subprocess.run([self.args.wineserver, "-k"], env=self.env, stderr=subprocess.DEVNULL)

    def unix(self, windows_path):
        assert windows_path.startswith("C:\\")
        return os.path.join(self.drive_c, *windows_path[3:].split("\\"))

    def write(self, windows_path, data=None):
        path = self.unix(windows_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(self.sample if data is None else data)
        return windows_path

    def folder(self, windows_path):
        os.makedirs(self.unix(windows_path), exist_ok=True)
        return windows_path

    def short_name(self, windows_folder, name):
        """The 8.3 name that Wine gives name in the folder, as `dir /x` lists it."""
        listing = subprocess.run([self.args.wine, "cmd", "/c", "dir", "/x", windows_folder], env=self.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=RUN_SECONDS).stdout
        for line in listing.decode(ANSI).split("\r\n"):
            if line.endswith(" " + name) and len(line.split()) >= 2:
                return line[:-len(name) - 1].split()[-1]
        return None

    def run(self, *arguments, stdin=None, cwd="C:\\"):
        result = subprocess.run([self.args.wine, self.args.cli] + list(arguments), env=self.env, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_SECONDS,
                                cwd=self.unix(cwd) if cwd != "C:\\" else self.drive_c)
        return result


def path_lines(out):
    """The path of each report: the line after the blank line that begins a report."""
    lines = out.split(b"\r\n")
    return [lines[i + 1] for i in range(len(lines) - 1) if lines[i] == b"" and (i == 0 or lines[i - 1] != b"")
            and i + 1 < len(lines) and lines[i + 1].startswith(b"C:\\")]


def report_body(out):
    """A single report without its path piece."""
    return out[out.index(b"\r\n\r\n", 2) + 4:]


def json_arguments(out):
    return [f["argument"] for f in json.loads(out.decode("ascii"))["files"]]


def csv_rows(out):
    check(out.startswith(b"\xef\xbb\xbf"), "CSV without its byte-order mark")
    return list(csv.reader(io.StringIO(out[3:].decode("utf-8"), newline="")))


def group_wildcards(p):
    """* and ? are the tool's to expand, each match again by its long name."""
    for name in ("a.sav", "B.SAV", "c.zsav", "data.save", "notes.txt", "x1.sav", "x22.sav", "sub\\d.sav"):
        p.write(FOLDER + "\\" + name)
    run = p.run(FOLDER + "\\*.sav")
    check(run.returncode == 0, "*.sav: status %d, %r" % (run.returncode, run.stderr))
    check(path_lines(run.stdout) == [b"C:\\w\\B.SAV", b"C:\\w\\a.sav", b"C:\\w\\x1.sav", b"C:\\w\\x22.sav"],
          "*.sav matched %r (data.save's short name DATA~1.SAV must not count)" % path_lines(run.stdout))
    run = p.run("x?.sav", "*.zsav", cwd=FOLDER)
    check(path_lines(run.stdout) == [b"C:\\w\\x1.sav", b"C:\\w\\c.zsav"],
          "x?.sav *.zsav from the folder matched %r" % path_lines(run.stdout))
    run = p.run(FOLDER + "\\*.none")
    check(run.returncode == 1 and run.stderr == b"ERROR 1  File open error: C:\\w\\*.none: no such file\r\n",
          "a pattern without match: status %d, %r" % (run.returncode, run.stderr))
    # A pattern that matches a folder takes it as a folder argument.
    run = p.run("--json", FOLDER + "\\su*")
    check(json_arguments(run.stdout) == ["C:\\w\\sub\\d.sav"], "su* gave %r" % run.stdout[:200])


def group_folder(p):
    """A folder: its .sav and .zsav files by their paths' bytes; -r also the subfolders'. Two
    folders compared file by file."""
    for name in ("b.sav", "B.SAV", "a.zsav", "notes.txt", "sub\\c.sav", "sub\\deep\\d.sav", "sub-e.sav"):
        p.write(FOLDER + "\\" + name)
    p.folder(FOLDER + "\\empty")
    run = p.run("--json", FOLDER)
    expected = ["C:\\w\\B.SAV", "C:\\w\\a.zsav", "C:\\w\\b.sav", "C:\\w\\sub-e.sav"]
    check(run.returncode == 0 and json_arguments(run.stdout) == expected,
          "folder: status %d, %r" % (run.returncode, run.stdout[:300]))
    run = p.run("--json", "-r", FOLDER + "\\")
    expected = ["C:\\w\\B.SAV", "C:\\w\\a.zsav", "C:\\w\\b.sav", "C:\\w\\sub-e.sav", "C:\\w\\sub\\c.sav",
                "C:\\w\\sub\\deep\\d.sav"]
    check(json_arguments(run.stdout) == expected, "-r: %r" % json_arguments(run.stdout))
    run = p.run(FOLDER + "\\empty")
    check(run.returncode == 1 and run.stderr == b"No .sav or .zsav file in the folder: C:\\w\\empty\r\n",
          "empty folder: status %d, %r" % (run.returncode, run.stderr))
    # Two folders pair by pair, four pairs at once: the lines in the paths' order, as with -j 1.
    for name in ("a.sav", "b.sav", "c.sav", "d.sav"):
        p.write(FOLDER + "\\x\\" + name)
    p.write(FOLDER + "\\y\\a.sav")
    p.write(FOLDER + "\\y\\b.sav", p.sample[:4] + b"X" + p.sample[5:])
    p.write(FOLDER + "\\y\\c.sav", b"$FL9" + p.sample[4:])
    p.write(FOLDER + "\\y\\e.sav")
    expected = (b"A  C:\\w\\x\r\nB  C:\\w\\y\r\na.sav: equal\r\nb.sav: differs: header; content equal\r\n"
                b"c.sav: ERROR 4  Seems not to be a SPSS file (B)\r\nd.sav: only in A\r\ne.sav: only in B\r\n"
                b"5 files: 1 equal, 1 differ, 1 only in A, 1 only in B, 1 failed\r\n")
    for jobs in ("1", "4"):
        run = p.run("-j", jobs, "--content", "--compare", FOLDER + "\\x", FOLDER + "\\y")
        check(run.returncode == 2 and run.stdout == expected and run.stderr == b"",
              "--compare of two folders at -j %s: status %d, %r, %r" % (jobs, run.returncode, run.stdout, run.stderr))


def group_long_path(p):
    """A path of 300 characters, past MAX_PATH: analysed and named in full."""
    path = FOLDER
    while LONG_PATH_LENGTH - len(path) > 120:
        path += "\\" + "d" * 100
    path += "\\" + "f" * (LONG_PATH_LENGTH - len(path) - 5) + ".sav"
    check(len(path) == LONG_PATH_LENGTH, "fixture: %d characters" % len(path))
    p.write(path)
    short = p.write("C:\\short.sav")
    body = report_body(p.run(short).stdout)
    for arguments in ([path], ["-r", FOLDER], [path[:-5] + "*.sav"]):
        run = p.run(*arguments)
        check(run.returncode == 0, "%s: status %d, %r" % (arguments[-1][-20:], run.returncode, run.stderr))
        check(run.stdout == b"\r\n" + path.encode("ascii") + b"\r\n\r\n" + body,
              "%s: the report of the long path: %r" % (arguments[-1][-20:], run.stdout[:400]))


def group_names(p):
    """Names beyond the ANSI code page reach the file, and come out in UTF-8 to a pipe."""
    names = [GREEK, CHINESE, "face " + EMOJI, LATIN1]
    paths = [p.write(FOLDER + "\\" + name + ".sav") for name in names]
    body = report_body(p.run(paths[0]).stdout)
    for name, path in zip(names, paths):
        run = p.run(path)
        encoded = path.encode(ANSI) if name == LATIN1 else path.encode("utf-8")
        check(run.returncode == 0, "%s: status %d, %r" % (ascii(name), run.returncode, run.stderr))
        check(run.stdout == b"\r\n" + encoded + b"\r\n\r\n" + body,
              "%s: report %r" % (ascii(name), run.stdout[:120]))
        run = p.run("--json", path)
        document = json.loads(run.stdout.decode("ascii"))
        check(document["files"][0]["argument"] == path and document["files"][0]["path"] == path,
              "%s: JSON paths %r" % (ascii(name), document["files"][0].get("path")))
        run = p.run("--csv", path)
        rows = csv_rows(run.stdout)
        check(rows[1][0] == path and rows[1][2] == path, "%s: CSV paths %r" % (ascii(name), rows[1][:3]))
        run = p.run(path[:-4] + ".missing")
        expected = ("ERROR 1  File open error: " + path[:-4] + ".missing: no such file\r\n")
        expected = expected.encode(ANSI) if name == LATIN1 else expected.encode("utf-8")
        check(run.returncode == 1 and run.stderr == expected, "%s: failure %r" % (ascii(name), run.stderr))
    run = p.run("--json", FOLDER + "\\*" + EMOJI + ".sav")
    check(json_arguments(run.stdout) == [paths[2]], "a wildcard with an emoji: %r" % run.stdout[:200])


def group_files_from(p):
    """A list of 5,000 paths, far past what a command line holds, from a file and from standard input."""
    paths = [p.write(FOLDER + "\\%s %03d.sav" % (GREEK if i % 2 else "plain", i)) for i in range(50)]
    listed = [paths[(i * 7) % len(paths)] for i in range(LIST_ENTRIES)]
    text = "\r\n".join(listed).encode("utf-8") + b"\r\n"
    p.write("C:\\list.txt", text)
    run = p.run("--csv", "--files-from", "C:\\list.txt")
    rows = csv_rows(run.stdout)
    check(run.returncode == 0, "list file: status %d, %r" % (run.returncode, run.stderr[:200]))
    check([row[0] for row in rows[1:]] == listed, "list file: %d rows, not the list's %d paths in order"
          % (len(rows) - 1, len(listed)))
    with open(p.unix("C:\\list.txt"), "rb") as list_file:
        run = p.run("--csv", "--files-from", "-", stdin=list_file)
    check([row[0] for row in csv_rows(run.stdout)[1:]] == listed, "list from standard input differs")
    one = p.run("--csv", "-j", "1", "--files-from", "C:\\list.txt")
    check(one.stdout == p.run("--csv", "--files-from", "C:\\list.txt").stdout, "-j 1 and the default differ")


def group_console(p):
    """/? is help; errors are sentences; line ends are CR LF unless --lf; - is standard input."""
    path = p.write("C:\\a.sav")
    run = p.run("/?")
    check(run.returncode == 0 and run.stdout.startswith(b"Usage: morvanik-cli") and b"\r\n" in run.stdout
          and b"see MORVANIK.TXT." in run.stdout,
          "/?: status %d, %r" % (run.returncode, run.stdout[:80]))
    run = p.run("--bogus")
    check(run.returncode == 2 and run.stderr.startswith(b"morvanik-cli: there is no option --bogus.\r\n"),
          "--bogus: %d, %r" % (run.returncode, run.stderr))
    crlf = p.run(path).stdout
    lf = p.run("--lf", path).stdout
    check(crlf.count(b"\r\n") == crlf.count(b"\n") > 10, "the default isn't CR LF: %r" % crlf[:80])
    check(lf == crlf.replace(b"\r\n", b"\n"), "--lf isn't the same report with LF: %r" % lf[:80])
    with open(p.unix(path), "rb") as sample:
        run = p.run("-", stdin=sample)
    check(run.stdout == b"\r\n-\r\n\r\n" + report_body(crlf), "- from a redirect: %r" % run.stdout[:80])
    # A reader that goes away early (| more, quit) ends the tool quietly.
    tool = subprocess.Popen([p.args.wine, p.args.cli] + [path] * 3000, env=p.env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, cwd=p.drive_c)
    tool.stdout.read(100)
    tool.stdout.close()
    err = tool.stderr.read()
    tool.wait(timeout=RUN_SECONDS)
    check(err == b"", "a closed pipe: %r" % err[:200])


def group_manifest(p):
    """A manifest written by morvanik-cli on Linux (linux_manifest.csv, of the sample at
    sub/example.sav and top.sav) checks the same files on Windows, and the Windows tool
    writes the same bytes; a manifest whose paths lead out of its folder the Windows way
    is refused before any file is opened."""
    p.write(FOLDER + "\\a\\sub\\example.sav")
    p.write(FOLDER + "\\a\\top.sav")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "linux_manifest.csv"), "rb") as f:
        linux = f.read()
    p.write(FOLDER + "\\a\\manifest.csv", linux)
    run = p.run("--check", FOLDER + "\\a\\manifest.csv")
    check(run.returncode == 0, "--check of the Linux manifest: status %d, %r" % (run.returncode, run.stderr[:200]))
    check(run.stdout == b"sub/example.sav: OK\r\ntop.sav: OK\r\n2 files: 2 OK, 0 changed, 0 missing, 0 failed\r\n",
          "--check of the Linux manifest: %r" % run.stdout[:300])
    run = p.run("--manifest", "win.csv", "-r", ".", cwd=FOLDER + "\\a")
    check(run.returncode == 0, "--manifest on Windows: status %d, %r" % (run.returncode, run.stderr[:200]))
    with open(p.unix(FOLDER + "\\a\\win.csv"), "rb") as f:
        check(f.read() == linux, "the Windows manifest isn't the Linux one, byte for byte")
    p.write(FOLDER + "\\secret.sav")
    header = linux.split(b"\r\n")[0]
    row = linux.split(b"\r\n")[2]
    for name, path, reason in [(b"backslashes", b"..\\secret.sav", b"backslash"),
                               (b"a drive", b"C:/w/secret.sav", b"drive"),
                               (b"up", b"../secret.sav", b"goes up")]:
        p.write(FOLDER + "\\a\\hostile.csv", header + b"\r\n" + row.replace(b"top.sav", path) + b"\r\n")
        run = p.run("--check", FOLDER + "\\a\\hostile.csv")
        check(run.returncode == 2 and run.stdout == b"" and reason in run.stderr,
              "a manifest naming %s: status %d, %r, %r" % (name, run.returncode, run.stdout[:100], run.stderr[:200]))


def group_same_file(p):
    """One file named in other capitals and by its short name is recorded once, with the
    root of the folder given (in capitals other than the manifest's folder's too); the
    check takes a row in other capitals for the file that the folder lists."""
    d = p.folder(FOLDER + "\\d")
    p.write(d + "\\Survey March.sav")
    p.write(d + "\\other.sav")   # the same bytes, another file
    short = p.short_name(d, "Survey March.sav")
    if not check(short is not None and short.upper() != "SURVEY MARCH.SAV", "no short name: %r" % short):
        return
    spellings = [d + "\\Survey March.sav", "c:\\W\\D\\SURVEY MARCH.SAV", d + "\\" + short, "C:\\W\\D"]
    run = p.run("--manifest", "m.csv", *spellings, cwd=d)
    check(run.returncode == 0 and run.stdout == b"m.csv: 2 files recorded, 0 of them failed\r\n",
          "--manifest of four spellings: status %d, %r, %r" % (run.returncode, run.stdout, run.stderr[:200]))
    rows = csv_rows(open(p.unix(d + "\\m.csv"), "rb").read())
    cells = [(r[rows[0].index("path")], r[rows[0].index("root")], r[rows[0].index("recursive")]) for r in rows[1:]]
    check(cells == [("Survey March.sav", ".", "0"), ("other.sav", ".", "0")], "the rows of four spellings: %r" % cells)
    run = p.run("--check", "m.csv", cwd=d)
    check(run.returncode == 0, "--check of it: status %d, %r" % (run.returncode, run.stdout[:300]))
    p.write(d + "\\new.sav")
    run = p.run("--check", "m.csv", cwd=d)
    check(run.returncode == 1 and b"new.sav: not in the manifest\r\n" in run.stdout,
          "--check with a new file: status %d, %r" % (run.returncode, run.stdout[:300]))
    os.remove(p.unix(d + "\\new.sav"))
    # A row in capitals of its own, under the folder's root: the folder's name for it is no new file.
    with open(p.unix(d + "\\m.csv"), "rb") as f:
        manifest = f.read()
    p.write(d + "\\caps.csv", manifest.replace(b"\r\n2,Survey March.sav,", b"\r\n2,SURVEY MARCH.SAV,"))
    run = p.run("--check", "caps.csv", cwd=d)
    check(run.returncode == 0 and run.stdout.startswith(b"SURVEY MARCH.SAV: OK\r\n") and
          b"not in the manifest" not in run.stdout,
          "--check of a row in capitals: status %d, %r" % (run.returncode, run.stdout[:300]))


GROUPS = {name[len("group_"):]: function for name, function in globals().items() if name.startswith("group_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--prefix-script", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--wineserver", required=True)
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()
    prefix = Prefix(args)
    try:
        GROUPS[args.group](prefix)
    finally:
        prefix.close()
    # A prefix is most of a gigabyte: a passing group's goes, a failing one's stays to look at.
    if not failures:
        shutil.rmtree(prefix.path, ignore_errors=True)
    print("%s: %s" % (args.group, "%d failures" % len(failures) if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
