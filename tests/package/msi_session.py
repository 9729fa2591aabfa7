"""A fresh Wine prefix for the MSI tests, the Windows Installer run in it, and the
state of the prefix, registry and files, so that a test can tell what an install or an
uninstall changed. The registry is read from the prefix's own files once the Wine
server is gone, which is when Wine has written them out."""
import os
import re
import subprocess

from wine_programs import WINE, WINESERVER  # noqa: F401 (the MSI tests take them from here)
# Without winemenubuilder disabled, Wine turns the Start menu shortcut into menu
# entries in the host user's home.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
REGISTRY_FILES = (("HKCU", "user.reg"), ("HKLM", "system.reg"))
# What Wine rewrites whenever it starts, whatever runs in it.
WINE_REWRITES = (
    r"HKLM\System\CurrentControlSet\Control\Class",
    r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\NetworkCards",
)
# The lists that Windows Installer keeps of installed products, their features,
# components and upgrade codes: made for the first product, left empty by the last one.
INSTALLER_LISTS = re.compile(
    r"^(HKCU\\Software\\Microsoft\\Installer(\\(Features|Products|UpgradeCodes))?"
    r"|HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer"
    r"(\\UpgradeCodes|\\UserData(\\S-1-5-[0-9-]+(\\(Components|Products))?)?)?)$", re.IGNORECASE)
# Windows Installer's own folders: the copy of each installed package and the icons of
# the "Apps" entries, left empty by the last product.
INSTALLER_FOLDERS = ("windows/Installer", "AppData/Roaming/Microsoft/Installer")
MSIEXEC_SECONDS = 120


def environment(prefix):
    variables = dict(os.environ)
    variables.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES)
    return variables


def wait_for_wine(variables):
    """Waits until the prefix's Wine server has ended, and with it every program in it."""
    subprocess.run([WINESERVER, "-w"], env=variables, check=True)


def end_wine(variables):
    subprocess.run([WINESERVER, "-k"], env=variables, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-w"], env=variables, stderr=subprocess.DEVNULL)


def make_prefix(prefix, variables):
    subprocess.run([WINE, "wineboot", "--init"], env=variables, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    wait_for_wine(variables)


def windows_path(path):
    """A host path as Wine's drive Z: shows it (a Unix path would read as a switch)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def msiexec(variables, *arguments):
    """msiexec with the given arguments and no user interface; its exit status once
    Wine is done."""
    run = subprocess.run([WINE, "msiexec"] + list(arguments) + ["/qn"], env=variables,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=MSIEXEC_SECONDS)
    wait_for_wine(variables)
    return run.returncode


def user_folder(prefix):
    """The Wine user's profile folder, relative to drive_c."""
    users = [name for name in os.listdir(os.path.join(prefix, "drive_c", "users")) if name != "Public"]
    assert len(users) == 1, users
    return "users/" + users[0]


def _key_name(line):
    return line[1:line.rindex("]")].replace("\\\\", "\\")


def _value_lines(lines):
    """The lines of a .reg file, with each value's continuation lines joined to it."""
    joined = ""
    for line in lines:
        if joined:
            joined += line.strip()
        else:
            joined = line
        if joined.endswith("\\") and not joined.startswith("["):
            joined = joined[:-1]
            continue
        yield joined
        joined = ""


def read_registry(prefix):
    """{key: {name: data as the .reg file writes it}} for every key of HKCU and HKLM,
    the keys that Wine doesn't write out (those with subkeys and no values) included.
    Names are as the .reg file writes them: @ for the default value, else in quotes."""
    keys = {}
    for root, file_name in REGISTRY_FILES:
        with open(os.path.join(prefix, file_name), encoding="utf-8", errors="replace") as registry:
            lines = registry.read().split("\n")
        values = None
        for line in _value_lines(lines):
            if line.startswith("["):
                key = root + "\\" + _key_name(line)
                values = keys.setdefault(key, {})
                parent = key.rsplit("\\", 1)[0]
                while parent != root and parent not in keys:
                    keys[parent] = {}
                    parent = parent.rsplit("\\", 1)[0]
            elif values is not None and line and line[0] in "@\"":
                name, data = _split_value(line)
                values[name] = data
    return {key: values for key, values in keys.items()
            if not any(key == rewritten or key.startswith(rewritten + "\\") for rewritten in WINE_REWRITES)}


def _split_value(line):
    """'"name"=data' or '@=data' as (name, data), the name's quotes kept."""
    if line.startswith("@"):
        return "@", line[2:]
    at = 1
    while line[at] != '"':
        at += 2 if line[at] == "\\" else 1
    return line[:at + 1], line[at + 2:]


def string_value(data):
    """The text of a string value as the .reg file writes it: "..." for REG_SZ,
    str(2):"..." for REG_EXPAND_SZ; None for any other type."""
    if data.startswith('str(2):'):
        data = data[len('str(2):'):]
    if not (len(data) >= 2 and data.startswith('"') and data.endswith('"')):
        return None
    return re.sub(r"\\(.)", r"\1", data[1:-1])


def registry_value(registry, key, name="@"):
    """A string value of the registry; name "@" is the default value."""
    values = registry.get(key)
    if values is None:
        return None
    data = values.get(name if name == "@" else '"%s"' % name)
    return None if data is None else string_value(data)


USER_ENVIRONMENT = r"HKCU\Environment"


def path_entries(registry, folder):
    """How many entries of the user's PATH name folder (a trailing backslash or not,
    capitals or not), and the whole value for a failure message."""
    values = registry.get(USER_ENVIRONMENT, {})
    data = next((data for name, data in values.items() if name.strip('"').upper() == "PATH"), None)
    text = string_value(data) if data is not None else None
    entries = (text or "").split(";")
    return sum(1 for entry in entries if entry.rstrip("\\").lower() == folder.lower()), text


def read_files(prefix):
    """Every folder and file of drive C:, as paths relative to it."""
    drive = os.path.join(prefix, "drive_c")
    found = set()
    for folder, folders, files in os.walk(drive):
        relative = os.path.relpath(folder, drive)
        for name in folders + files:
            found.add(os.path.normpath(os.path.join(relative, name)))
    return found


class State:
    """The registry and the files of a prefix at one moment, taken with Wine ended."""

    def __init__(self, prefix):
        self.registry = read_registry(prefix)
        self.files = read_files(prefix)


def installer_list(key):
    return INSTALLER_LISTS.match(key) is not None


def installer_folder(path):
    return any(path == folder or path.endswith("/" + folder) for folder in INSTALLER_FOLDERS)


def leftovers(before, after):
    """What `after` holds that `before` didn't, or has lost or changed: lines that name
    each key, value, folder or file. Windows Installer's own empty lists and folders
    don't count; each is checked to be empty."""
    lines = []
    for key in sorted(set(after.registry) | set(before.registry)):
        old, new = before.registry.get(key), after.registry.get(key)
        if old is None:
            if not (installer_list(key) and not new):
                lines.append("key added: %s %s" % (key, new))
        elif new is None:
            lines.append("key removed: %s" % key)
        elif old != new:
            lines.append("values changed in %s: %s -> %s" % (key, old, new))
    for path in sorted(after.files - before.files):
        if not installer_folder(path):
            lines.append("added: C:/%s" % path)
    for path in sorted(before.files - after.files):
        lines.append("removed: C:/%s" % path)
    return lines
