#!/usr/bin/env python3
"""The MSI under Wine, as a user installs it: in a fresh Wine prefix where another
program already owns .sav files, `msiexec /i MSI /qn` must put the ZIP's programs and
documents in %LOCALAPPDATA%\\Programs\\MORVANIK, a Start menu shortcut to morvanik.exe,
an "Apps" entry, and MORVANIK under "Open with" for .sav files, the other program
staying the default. The registered open command, started by the test as the shell
would (Wine doesn't merge HKCU\\Software\\Classes into HKEY_CLASSES_ROOT, so
ShellExecuteEx wouldn't find it), must open a sample in a folder whose name has a
blank, the window showing what the installed morvanik-cli.exe prints for it. Then the
uninstall that "Apps" runs, `msiexec /x PRODUCT_CODE /qn`, must leave the registry and
drive C: as they were before the install.

usage: msi_under_wine.py MSI ZIP SAMPLE DRIVER VERSION   (under xvfb-run)
ZIP is the package's ZIP, whose files the MSI must install unchanged; DRIVER is the
end-to-end tests' morvanik-test-driver.exe.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

import msi_session
from msi_session import registry_value
from package_under_wine import PROBE_WAIT_MS, driver, wait_for_report

INSTALLED = ("morvanik.exe", "morvanik-cli.exe", "MORVANIK.TXT", "LICENSE")
ZIP_FOLDER = "MORVANIK/"
INSTALL_FOLDER = "AppData/Local/Programs/MORVANIK"
SHORTCUT = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/MORVANIK.lnk"
CLASSES = r"HKCU\Software\Classes"
APPLICATION = CLASSES + r"\Applications\morvanik.exe"
OPEN_WITH_LIST = CLASSES + r"\.sav\OpenWithList\morvanik.exe"
# The program that owns .sav files before MORVANIK comes.
OTHER_PROGRAM = "OtherProgram.sav"
UNINSTALL = re.compile(r"^HK(CU|LM)\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\(\{[0-9A-F-]{36}\})$",
                       re.IGNORECASE)
PUBLISHER = "The MORVANIK developers"
SAMPLE_FOLDER = "sample files"  # a blank, so that an unquoted %1 would split the path

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def windows_form(prefix_path):
    """A path relative to drive_c as Windows writes it."""
    return "C:\\" + prefix_path.replace("/", "\\")


def apps_entries(registry):
    """{product code: values} of the "Apps" entries named MORVANIK."""
    entries = {}
    for key in registry:
        match = UNINSTALL.match(key)
        if match and registry_value(registry, key, "DisplayName") == "MORVANIK":
            entries[match.group(2)] = key
    return entries


def check_apps_entry(registry, version):
    """The product code of the one "Apps" entry, with its version and uninstall command."""
    entries = apps_entries(registry)
    if not check(len(entries) == 1, "%d \"Apps\" entries named MORVANIK, not 1" % len(entries)):
        return None
    (product_code, key), = entries.items()
    check(registry_value(registry, key, "DisplayVersion") == version,
          "the \"Apps\" entry's version is %r, not %s" % (registry_value(registry, key, "DisplayVersion"), version))
    check(registry_value(registry, key, "Publisher") == PUBLISHER,
          "the \"Apps\" entry's publisher is %r" % registry_value(registry, key, "Publisher"))
    uninstall = registry_value(registry, key, "UninstallString") or ""
    check(uninstall.lower() == ("msiexec.exe /x" + product_code).lower(),
          "the \"Apps\" entry uninstalls with %r" % uninstall)
    return product_code


def check_path_entry(registry, profile, expected, when):
    """The install folder in the user's PATH, expected times, so that a new console
    finds morvanik-cli."""
    folder = windows_form(profile + "/" + INSTALL_FOLDER)
    count, value = msi_session.path_entries(registry, folder)
    return check(count == expected, "%s, the user's PATH names %s %d times, not %d: %r"
                 % (when, folder, count, expected, value))


def check_files(prefix, profile, zip_path):
    folder = os.path.join(prefix, "drive_c", profile, INSTALL_FOLDER)
    present = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(present == sorted(INSTALLED), "%s holds %s, not %s" % (INSTALL_FOLDER, present, sorted(INSTALLED)))
    with zipfile.ZipFile(zip_path) as package:
        for name in INSTALLED:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                with open(path, "rb") as installed:
                    check(installed.read() == package.read(ZIP_FOLDER + name),
                          "the installed %s differs from the ZIP's" % name)


def link_strings(data):
    """(target, working folder) of a shell link (.lnk): the local path in its link
    information and the working folder in its strings, or None where it has none."""
    has_id_list, has_link_info, is_unicode = 0x1, 0x2, 0x80
    string_flags = (0x4, 0x8, 0x10, 0x20, 0x40)  # name, relative path, working folder, arguments, icon
    working_flag = 0x10
    header_size, = struct.unpack_from("<I", data, 0)
    flags, = struct.unpack_from("<I", data, 20)
    at = header_size
    if flags & has_id_list:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & has_link_info:
        size, _, info_flags, _, base_offset = struct.unpack_from("<5I", data, at)
        if info_flags & 1:
            start = at + base_offset
            target = data[start:data.index(b"\0", start)].decode("cp1252")
        at += size
    working = None
    for flag in string_flags:
        if flags & flag:
            count, = struct.unpack_from("<H", data, at)
            width = 2 if flags & is_unicode else 1
            text = data[at + 2:at + 2 + count * width].decode("utf-16-le" if width == 2 else "cp1252")
            at += 2 + count * width
            if flag == working_flag:
                # Wine counts the terminating null in.
                working = text.rstrip("\0")
    return target, working


def check_shortcut(prefix, profile):
    path = os.path.join(prefix, "drive_c", profile, SHORTCUT)
    if not check(os.path.isfile(path), "no Start menu shortcut %s" % SHORTCUT):
        return
    with open(path, "rb") as link:
        target, working = link_strings(link.read())
    folder = windows_form(profile + "/" + INSTALL_FOLDER)
    check(target == folder + "\\morvanik.exe", "the shortcut starts %r" % target)
    check((working or "").rstrip("\\") == folder, "the shortcut's working folder is %r" % working)


def check_open_with(registry, profile):
    """The open command, once checked to start the installed morvanik.exe with the file
    as argument 1, in quotes."""
    command = registry_value(registry, APPLICATION + r"\shell\open\command")
    expected = '"%s\\morvanik.exe" "%%1"' % windows_form(profile + "/" + INSTALL_FOLDER)
    check(command == expected, "the open command is %r, not %r" % (command, expected))
    check(registry_value(registry, APPLICATION, "FriendlyAppName") == "MORVANIK",
          "%s names no FriendlyAppName MORVANIK" % APPLICATION)
    check(registry_value(registry, APPLICATION + r"\SupportedTypes", ".sav") == "",
          "%s\\SupportedTypes doesn't list .sav" % APPLICATION)
    check(OPEN_WITH_LIST in registry, "no key %s" % OPEN_WITH_LIST)
    default = registry_value(registry, CLASSES + r"\.sav")
    check(default == OTHER_PROGRAM, "the default program for .sav became %r" % default)
    return command


def start_through_open_command(command, prefix, profile, driver_path, work, variables):
    """As the shell does: the registered command, with the sample's path put in for %1."""
    sample = "C:\\%s\\example.sav" % SAMPLE_FOLDER
    launch = command.replace("%1", sample).encode("ascii").hex()
    started = driver(driver_path, work, variables, "launch", launch) is not None
    if not started:
        # The driver may have gone before it answered; the window tells whether it launched.
        started = driver(driver_path, work, variables, "find-main", str(PROBE_WAIT_MS)) is not None
    if not check(started, "the open command didn't start"):
        return
    pane = wait_for_report(driver_path, work, variables)
    cli_path = os.path.join(prefix, "drive_c", profile, INSTALL_FOLDER, "morvanik-cli.exe")
    cli = subprocess.run([msi_session.WINE, cli_path, sample], env=variables, cwd=work,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    check(cli.returncode == 0, "the installed morvanik-cli.exe failed: %r" % cli.stderr)
    check(pane.startswith(b"\r\n" + sample.encode("ascii") + b"\r\n"),
          "the window doesn't report on %s: %r" % (sample, pane[:200]))
    check(pane == cli.stdout, "the window's text differs from morvanik-cli.exe's report:\n%r\n%r"
          % (pane, cli.stdout))


def prepare_prefix(prefix, sample, variables):
    """A fresh prefix where another program owns .sav files, and the sample in a folder
    whose name has a blank."""
    msi_session.make_prefix(prefix, variables)
    subprocess.run([msi_session.WINE, "reg", "add", CLASSES + r"\.sav", "/ve", "/d", OTHER_PROGRAM, "/f"],
                   env=variables, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    msi_session.wait_for_wine(variables)
    folder = os.path.join(prefix, "drive_c", SAMPLE_FOLDER)
    os.mkdir(folder)
    shutil.copy(sample, os.path.join(folder, "example.sav"))


def main():
    msi, zip_path, sample, driver_path, version = sys.argv[1:6]
    work = tempfile.mkdtemp(prefix="morvanik-msi-")
    prefix = os.path.join(work, "wineprefix")
    variables = msi_session.environment(prefix)
    try:
        prepare_prefix(prefix, sample, variables)
        profile = msi_session.user_folder(prefix)
        before = msi_session.State(prefix)
        if check(msi_session.msiexec(variables, "/i", msi_session.windows_path(msi)) == 0,
                 "msiexec /i failed"):
            installed = msi_session.State(prefix)
            check_files(prefix, profile, zip_path)
            check_shortcut(prefix, profile)
            command = check_open_with(installed.registry, profile)
            product_code = check_apps_entry(installed.registry, version)
            check_path_entry(installed.registry, profile, 1, "after the install")
            if command:
                start_through_open_command(command, prefix, profile, driver_path, work, variables)
            # The window would ask to save its report on closing.
            msi_session.end_wine(variables)
            if product_code and check(msi_session.msiexec(variables, "/x", product_code) == 0,
                                      "msiexec /x %s failed" % product_code):
                removed = msi_session.State(prefix)
                check_path_entry(removed.registry, profile, 0, "after the uninstall")
                for line in msi_session.leftovers(before, removed):
                    check(False, "after the uninstall, " + line)
    finally:
        msi_session.end_wine(variables)
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("the MSI installs, opens .sav files and uninstalls cleanly under Wine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
