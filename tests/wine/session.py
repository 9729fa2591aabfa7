"""One end-to-end test run: a virtual X display, a Wine prefix made afresh, the test
driver, and morvanik.exe started from a copy installed in the prefix. Every process
started here is ended when the run ends, whatever the outcome: the Wine server of the
prefix is killed (wineserver -k), the display is terminated, and each child is
started so that it dies with this process should that be killed first."""

import contextlib
import ctypes
import os
import queue
import select
import shutil
import signal
import subprocess
import threading
import time

from program import IDYES
from screen_image import read_ppm

PR_SET_PDEATHSIG = 1
POLL_SECONDS = 0.1
WAIT_SECONDS = 60.0       # for anything the program must do; generous for loaded machines
DIALOG_LIMIT_MS = 60000
DRIVER_EXTRA_SECONDS = 30  # on top of the driver's own limit, before it counts as hung
PROGRAM_DIR = "Program Files/MORVANIK"
APP_WINDOWS = "C:\\Program Files\\MORVANIK\\morvanik.exe"


class Failure(Exception):
    """A check that can't go on; the run stops and reports it."""


class Refused(Failure):
    """The driver's answer that it couldn't do what it was asked, as when the program's
    window was too busy to answer within the driver's limit."""


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def hex_bytes(field):
    return bytes.fromhex(field)


def show(data, limit=160):
    """Bytes for a failure message: the text as Python shows it, then in hexadecimal."""
    cut = data[:limit]
    more = "..." if len(data) > limit else ""
    return "%r%s [%s%s] (%d bytes)" % (cut, more, cut.hex(" "), more, len(data))


def first_difference(actual, expected):
    for i, (a, b) in enumerate(zip(actual, expected)):
        if a != b:
            return i
    return min(len(actual), len(expected))


class Session:
    def __init__(self, args, group, screen=(1024, 768), dpi=None):
        self.args = args
        self.dpi = dpi
        self.group = group
        self.screen = screen
        self.work = os.path.join(args.work, group)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.prefix = os.path.join(self.work, "prefix")
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.log = open(os.path.join(self.work, "processes.log"), "ab")
        self.children = []
        self.failures = []
        self.display = None
        self.driver = None
        self.replies = queue.Queue()
        self.started = time.monotonic()

    # ---- reporting ----

    def note(self, text):
        print("[%6.1fs] %s" % (time.monotonic() - self.started, text), flush=True)

    def check(self, name, passed, detail=""):
        """A check that lets the run go on; a failure is reported at the end."""
        if passed:
            self.note("ok    " + name)
        else:
            self.note("FAIL  " + name + (": " + detail if detail else ""))
            self.failures.append(name)
        return passed

    def check_bytes(self, name, actual, expected):
        if actual == expected:
            return self.check(name, True)
        at = first_difference(actual, expected)
        start = max(0, at - 16)
        return self.check(name, False, "differ at byte %d\n        actual:   %s\n        expected: %s" %
                          (at, show(actual[start:start + 64]), show(expected[start:start + 64])))

    def require(self, name, passed, detail=""):
        if not self.check(name, passed, detail):
            raise Failure(name)

    # ---- processes ----

    def environment(self, display=True):
        env = dict(os.environ)
        env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        # Wine reads the Unix file names in the locale's character set: in UTF-8, as
        # the tests write them, whatever locale the run was started in.
        env["LC_ALL"] = "C.UTF-8"
        env.pop("DISPLAY", None)
        if display and self.display:
            env["DISPLAY"] = self.display
        return env

    def spawn(self, command, **options):
        options.setdefault("stdout", self.log)
        options.setdefault("stderr", self.log)
        process = subprocess.Popen(command, preexec_fn=die_with_parent, **options)
        self.children.append(process)
        return process

    def start(self):
        self.start_display()
        self.make_prefix()
        self.install_program()
        self.start_driver()

    def start_display(self):
        read_end, write_end = os.pipe()
        width, height = self.screen
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
                    "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 60
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1.0)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            raise Failure("Xvfb gave no display number")
        self.display = ":" + number.strip().decode()
        self.note("display %s, %dx%d" % (self.display, width, height))

    def make_prefix(self):
        """tools/wine-prefix.sh makes the prefix as the other Wine tests have it (no
        visual theme). It runs without a display, so that no desktop process stays."""
        script = os.path.join(self.args.source, "tools", "wine-prefix.sh")
        env = self.environment(display=False)
        env.update(WINE=self.args.wine, WINESERVER=self.args.wineserver)
        result = subprocess.run(["sh", script, self.prefix], env=env, stdout=self.log, stderr=self.log,
                                timeout=600, preexec_fn=die_with_parent)
        if result.returncode != 0:
            raise Failure("wine-prefix.sh failed with %d" % result.returncode)
        # With no window manager on the virtual display, Wine draws the title bars
        # itself, so that the screenshots show the window as on a desktop.
        self.registry("HKCU\\Software\\Wine\\X11 Driver", "Decorated", "N", display=False)
        # The system's DPI, read when the Wine server starts again.
        if self.dpi:
            self.registry("HKCU\\Control Panel\\Desktop", "LogPixels", str(self.dpi), display=False, kind="REG_DWORD")
        subprocess.run([self.args.wineserver, "-w"], env=env, stdout=self.log, stderr=self.log, timeout=120,
                       preexec_fn=die_with_parent)
        self.note("fresh Wine prefix at " + self.prefix)

    def registry(self, key, name, value, display=True, kind="REG_SZ"):
        """Sets a string value in the prefix's registry, for the processes started after.
        Before the display is in use, the Wine server is left to end afterwards, so
        that no process of it stays without a display."""
        env = self.environment(display)
        subprocess.run([self.args.wine, "reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f"],
                       env=env, stdout=self.log, stderr=self.log, timeout=120, check=True,
                       preexec_fn=die_with_parent)

    def install_program(self):
        # Wine's own title bars draw their buttons in Marlett, which this Wine finds
        # only among the prefix's fonts.
        for fonts in ["/usr/share/wine/fonts"]:
            marlett = os.path.join(fonts, "marlett.ttf")
            if os.path.exists(marlett):
                shutil.copy(marlett, os.path.join(self.drive_c, "windows", "Fonts"))
        folder = os.path.join(self.drive_c, PROGRAM_DIR)
        os.makedirs(folder, exist_ok=True)
        shutil.copy(self.args.app, folder)
        documentation = os.path.join(os.path.dirname(self.args.app), "MORVANIK.TXT")
        if os.path.exists(documentation):
            shutil.copy(documentation, folder)

    def start_driver(self):
        self.driver = self.spawn([self.args.wine, self.args.driver], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, env=self.environment())

        def read():
            for line in self.driver.stdout:
                self.replies.put(line.decode("latin-1").rstrip("\r\n").split("\t"))
            self.replies.put(None)

        threading.Thread(target=read, daemon=True).start()

    def stop(self):
        if self.driver and self.driver.poll() is None:
            try:
                self.driver.stdin.write(b"quit\n")
                self.driver.stdin.close()
            except OSError:
                pass
        subprocess.run([self.args.wineserver, "-k"], env=self.environment(display=False),
                       stdout=self.log, stderr=self.log, timeout=60)
        for process in self.children:
            if process.poll() is None:
                process.terminate()
        for process in self.children:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.log.close()

    # ---- the driver ----

    def ask(self, *fields, limit_ms=None, may_fail=False):
        """Sends one command to the driver and returns the fields of its answer."""
        line = "\t".join(str(f) for f in fields)
        self.driver.stdin.write(line.encode("latin-1") + b"\n")
        self.driver.stdin.flush()
        wait = (limit_ms or 0) / 1000.0 + DRIVER_EXTRA_SECONDS
        try:
            reply = self.replies.get(timeout=wait)
        except queue.Empty:
            raise Failure("the driver didn't answer %r in %.0f s" % (line, wait))
        if reply is None:
            raise Failure("the driver ended while answering %r" % line)
        if reply[0] != "ok" and not may_fail:
            raise Refused("driver %r: %s" % (line, " ".join(reply[1:])))
        return reply

    def wait_until(self, description, probe, limit=WAIT_SECONDS):
        """Polls probe() until it returns something true; returns that, or fails with
        the last value seen. A probe the driver couldn't answer (a window busy on a
        loaded machine) is asked again, within the same limit."""
        deadline = time.monotonic() + limit
        value = None
        while True:
            try:
                value = probe()
            except Refused as refusal:
                value = refusal
            if value and not isinstance(value, Refused):
                return value
            if time.monotonic() > deadline:
                raise Failure("waited %.0f s for %s; last seen %r" % (limit, description, value))
            time.sleep(POLL_SECONDS)

    def pane(self):
        return hex_bytes(self.ask("pane-text")[1])

    def status(self):
        return hex_bytes(self.ask("status-text")[1])

    def title(self):
        return hex_bytes(self.ask("title")[1])

    def pane_utf8(self):
        return hex_bytes(self.ask("pane-utf8")[1])

    def title_utf8(self):
        return hex_bytes(self.ask("title-utf8")[1])

    def status_utf8(self):
        return hex_bytes(self.ask("status-utf8")[1])

    def modified(self):
        return int(self.ask("modified")[1])

    def text_limit(self):
        return int(self.ask("limit")[1])

    def toolbars(self):
        return int(self.ask("toolbars")[1])

    def toolbar_handles(self):
        """The window handle of each toolbar, which tells a rebuilt toolbar from the old."""
        return self.ask("toolbars")[2:]

    def any_dialog(self):
        reply = self.ask("any-dialog")
        return hex_bytes(reply[2]).decode("latin-1") if reply[1] == "1" else None

    def wait_pane(self, expected, name, limit=WAIT_SECONDS):
        """Waits until the pane holds expected, then checks it byte for byte."""
        try:
            self.wait_until(name, lambda: self.pane() == expected, limit)
        except Failure:
            pass
        return self.check_bytes(name, self.pane(), expected)

    def wait_status(self, expected, name, limit=WAIT_SECONDS):
        try:
            self.wait_until(name, lambda: self.status() == expected, limit)
        except Failure:
            pass
        return self.check_bytes(name, self.status(), expected)

    # ---- the program ----

    def launch(self, arguments="", wait_window=True):
        """Starts morvanik.exe with the command line "program" arguments."""
        command_line = '"%s"%s' % (APP_WINDOWS, " " + arguments if arguments else "")
        self.ask("launch", command_line.encode("latin-1").hex(), "C:\\")
        self.note("started: " + command_line)
        if wait_window:
            self.ask("find-main", 60000, limit_ms=60000)

    def launch_utf8(self, arguments):
        """Starts morvanik.exe through CreateProcessW with the command line "program"
        arguments, which may hold any character."""
        command_line = '"%s" %s' % (APP_WINDOWS, arguments)
        self.ask("launch-utf8", command_line.encode("utf-8").hex(), "C:\\")
        self.note("started: " + command_line)
        self.ask("find-main", 60000, limit_ms=60000)

    def window_stays(self, seconds=2.0):
        """True when the main window is there throughout the next seconds."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.ask("find-main", 0, may_fail=True)[0] != "ok":
                return False
            time.sleep(POLL_SECONDS)
        return True

    def program_processes(self):
        """The Unix processes of morvanik.exe in this run's prefix."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    command = f.read()
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environment = f.read().split(b"\0")
            except OSError:
                continue
            if b"morvanik.exe" in command and b"WINEPREFIX=" + self.prefix.encode() in environment:
                found.append(int(entry))
        return found

    @contextlib.contextmanager
    def program_held(self):
        """Keeps morvanik.exe from running meanwhile, as a loaded machine may: the work it
        was doing waits, and what is sent to it meanwhile (a key) waits for it."""
        held = self.program_processes()
        if not held:
            raise Failure("no process of morvanik.exe in the prefix")
        for process in held:
            os.kill(process, signal.SIGSTOP)
        try:
            yield
        finally:
            for process in held:
                os.kill(process, signal.SIGCONT)

    def wait_exit(self, limit_ms=DIALOG_LIMIT_MS):
        return int(self.ask("exit-code", limit_ms, limit_ms=limit_ms)[1])

    def quit_program(self):
        """Ends the program without saving: the close prompt, if any, answered No."""
        if not self.ask("find-main", 0, may_fail=True)[0] == "ok":
            return
        self.ask("close")
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.ask("wait-gone", 200, limit_ms=200, may_fail=True)[0] == "ok":
                return
            # The box pressed before may still be closing, and then is gone at the press.
            if self.ask("no-dialog", "MORVANIK", may_fail=True)[0] == "fail":
                self.ask("press", "MORVANIK", 7, may_fail=True)
        raise Failure("the program didn't close")

    def message_box(self, expected_text, name, buttons=(1,), icon=None, title="MORVANIK", limit_ms=DIALOG_LIMIT_MS):
        """Waits for the program's message box, checks its text, buttons and owner, and
        whether it shows an icon (unless icon is None)."""
        owned = self.ask("dialog", title, limit_ms, limit_ms=limit_ms, may_fail=True)
        if not self.check(name + ": box shown", owned[0] == "ok", " ".join(owned[1:])):
            return None
        self.check(name + ": owned by the main window", owned[1] == "1")
        text = hex_bytes(self.ask("message-text", title)[1])
        if expected_text is not None:
            self.check_bytes(name + ": text", text, expected_text)
        shown = tuple(int(b) for b in self.ask("buttons", title)[1:])
        self.check(name + ": buttons", shown == tuple(buttons), "buttons %r, expected %r" % (shown, buttons))
        if icon is not None:
            has_icon = self.ask("icon", title)[1] == "1"
            self.check(name + (": icon" if icon else ": no icon"), has_icon == icon)
        return text

    def press(self, button, title="MORVANIK"):
        """Presses the button of the box and waits for that box to close, whether or not
        another of the same title follows it."""
        box = self.ask("press", title, button)[1]
        self.wait_until("the box %r to close" % title, lambda: self.ask("gone", box, may_fail=True)[0] == "ok")

    def file_dialog(self, title, path, name, replace=False):
        """Waits for the program's open or save dialog, types path, presses OK. With
        replace, the path names an existing file: the dialog's question whether to
        replace it must come, and is answered Yes."""
        owned = self.ask("dialog", title, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS, may_fail=True)
        self.require(name + ": dialog %r shown" % title, owned[0] == "ok", " ".join(owned[1:]))
        self.check(name + ": dialog owned by the main window", owned[1] == "1")
        if path is None:
            self.ask("press", title, 2)
        else:
            self.fill(title, path)
        if replace:
            self.replace_prompt(title, name, IDYES)
        self.wait_until("the dialog %r to close" % title,
                        lambda: self.ask("no-dialog", title, may_fail=True)[0] == "ok")

    def fill(self, title, path):
        """Types path into the file dialog and presses OK, again until the dialog takes it:
        a dialog busy filling its own lists may not answer the driver in time. A path
        that isn't ASCII is typed through the wide messages."""
        if path.isascii():
            fields = ("fill", title, path)
        else:
            fields = ("fill-utf8", title, path.encode("utf-8").hex())
        self.wait_until("the dialog %r to take the path" % title, lambda: self.ask(*fields))

    def replace_prompt(self, title, name, answer):
        """Waits for the save dialog's question whether to replace the file, checks
        what it asks, and answers it."""
        reply = self.ask("prompt", title, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS, may_fail=True)
        if not self.check(name + ": asked whether to replace the file", reply[0] == "ok", " ".join(reply[1:])):
            return None
        # Windows names the file in the question, Wine says "File already exists."
        text = hex_bytes(reply[1])
        self.check(name + ": the question asks to replace the file", b"replace" in text.lower(), repr(text))
        self.check(name + ": asked by the save dialog", hex_bytes(reply[2]) == title.encode(), repr(reply[2]))
        self.ask("prompt-press", title, answer)
        self.wait_until("the question to close", lambda: self.ask("no-prompt", title, may_fail=True)[0] == "ok")
        return text

    # ---- files ----

    def windows_path(self, relative):
        return "C:\\" + relative.replace("/", "\\")

    def unix_path(self, relative):
        return os.path.join(self.drive_c, relative)

    def write(self, relative, data):
        path = self.unix_path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return self.windows_path(relative)

    def cli_output(self, *arguments, statuses=(0,)):
        """What morvanik-cli.exe prints with these arguments, in the same prefix; its
        exit status must be one of statuses."""
        result = subprocess.run([self.args.wine, self.args.cli] + list(arguments), env=self.environment(),
                                stdout=subprocess.PIPE, stderr=self.log, timeout=120, cwd=self.drive_c,
                                preexec_fn=die_with_parent)
        if result.returncode not in statuses:
            raise Failure("morvanik-cli.exe %s exited with %d" % (" ".join(arguments), result.returncode))
        return result.stdout

    def cli_report(self, windows_path):
        """The report that morvanik-cli.exe prints for the path, in the same prefix."""
        result = subprocess.run([self.args.wine, self.args.cli, windows_path], env=self.environment(),
                                stdout=subprocess.PIPE, stderr=self.log, timeout=120, cwd=self.drive_c,
                                preexec_fn=die_with_parent)
        if result.returncode != 0:
            raise Failure("morvanik-cli.exe %s exited with %d" % (windows_path, result.returncode))
        return result.stdout

    # ---- the X side ----

    def x(self, *command, timeout=30):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(command), env=env, stdout=subprocess.PIPE, stderr=self.log,
                              timeout=timeout, check=True, preexec_fn=die_with_parent).stdout

    def focus_pane(self):
        """Brings the main window to the front with the keyboard focus in the pane, and
        points the X pointer into the pane, so that xdotool's key presses reach it."""
        geometry = self.geometry()
        px, py = geometry["client"][0] + 40, geometry["client"][1] + geometry["pane"][1] + 40
        self.x("xdotool", "mousemove", str(px), str(py))

        def focused():
            reply = self.ask("activate")
            if reply[1] != "0":
                self.x("xdotool", "windowfocus", reply[1])
            return self.ask("focus")[1:] == ["1", "1"]

        self.wait_until("the pane to have the keyboard focus", focused)

    def keys(self, *keys):
        self.focus_pane()
        self.x("xdotool", "key", "--delay", "60", *keys)

    def geometry(self):
        values = [int(v) for v in self.ask("geometry")[1:]]
        names = ["window", "client", "toolbar", "pane", "status"]
        result = {"screen": tuple(values[0:2])}
        for i, name in enumerate(names):
            result[name] = tuple(values[2 + 4 * i:6 + 4 * i])
        result["toolbar_client_height"], result["status_client_height"] = values[22:24]
        return result

    def screenshot(self, name, crop=None):
        """Saves the screen, or the part crop = (left, top, right, bottom), as PNG."""
        path = os.path.join(self.args.shots, "%s-%s.png" % (self.group, name))
        os.makedirs(self.args.shots, exist_ok=True)
        command = ["import", "-window", "root"]
        if crop:
            left, top, right, bottom = crop
            command += ["-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage"]
        self.x(*command, path, timeout=60)
        self.note("screenshot " + path)
        return path

    def screen_pixels(self):
        """The whole screen as (width, height, rgb bytes)."""
        data = self.x("import", "-window", "root", "-depth", "8", "ppm:-", timeout=60)
        try:
            return read_ppm(data)
        except ValueError as e:
            raise Failure("import gave no 8-bit PPM: %s" % e)
