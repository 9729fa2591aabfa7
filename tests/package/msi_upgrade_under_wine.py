#!/usr/bin/env python3
"""An upgrade under Wine: in a fresh Wine prefix, an MSI of an earlier version, written
from the same files by the same script as the package's, is installed; then the
package's MSI must replace it: one "Apps" entry, of the package's version, and the
programs in place. Its uninstall must then leave the registry and drive C: as they
were before the first install, so nothing of the earlier version stays behind.

usage: msi_upgrade_under_wine.py MSI VERSION CMAKE
MSI is the package's MSI, written by cmake/msi.cmake from the .wxs beside the files it
packs (the folder msi/ of the same build); CMAKE is the cmake that runs the script.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import msi_session
from msi_under_wine import INSTALL_FOLDER, INSTALLED, apps_entries, check, check_path_entry, failures, registry_value

MSI_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "msi.cmake")


def earlier_version(version):
    """A version before this one: its last part that isn't 0 goes down by one, the
    parts after it up to 9 (1.0.0 gives 0.9.9)."""
    parts = [int(part) for part in version.split(".")]
    last = max(at for at, part in enumerate(parts) if part > 0)
    parts[last] -= 1
    parts[last + 1:] = [9] * (len(parts) - last - 1)
    return ".".join(str(part) for part in parts)


def write_earlier_msi(cmake, msi, version, output):
    wxs = os.path.join(os.path.dirname(os.path.abspath(msi)), "msi", "morvanik.wxs")
    run = subprocess.run([cmake, "-DWXS=" + wxs, "-DVERSION=" + version, "-DOUTPUT=" + output,
                          "-P", MSI_SCRIPT], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return check(run.returncode == 0, "cmake/msi.cmake couldn't write version %s: %s"
                 % (version, run.stdout.decode("utf-8", "replace")))


def installed_versions(prefix):
    registry = msi_session.read_registry(prefix)
    return sorted(registry_value(registry, key, "DisplayVersion") for key in apps_entries(registry).values())


def main():
    msi, version, cmake = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="morvanik-msi-upgrade-")
    prefix = os.path.join(work, "wineprefix")
    variables = msi_session.environment(prefix)
    earlier = earlier_version(version)
    earlier_msi = os.path.join(work, "morvanik-%s-win64.msi" % earlier)
    try:
        msi_session.make_prefix(prefix, variables)
        profile = msi_session.user_folder(prefix)
        before = msi_session.State(prefix)
        if not write_earlier_msi(cmake, msi, earlier, earlier_msi):
            return 1
        if check(msi_session.msiexec(variables, "/i", msi_session.windows_path(earlier_msi)) == 0,
                 "msiexec /i of version %s failed" % earlier):
            check(installed_versions(prefix) == [earlier],
                  "after installing %s, \"Apps\" lists %s" % (earlier, installed_versions(prefix)))
            check_path_entry(msi_session.read_registry(prefix), profile, 1, "after installing %s" % earlier)
        if check(msi_session.msiexec(variables, "/i", msi_session.windows_path(msi)) == 0,
                 "msiexec /i of version %s over %s failed" % (version, earlier)):
            check(installed_versions(prefix) == [version],
                  "after upgrading to %s, \"Apps\" lists %s" % (version, installed_versions(prefix)))
            folder = os.path.join(prefix, "drive_c", profile, INSTALL_FOLDER)
            present = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
            check(present == sorted(INSTALLED), "after the upgrade, %s holds %s" % (INSTALL_FOLDER, present))
            check_path_entry(msi_session.read_registry(prefix), profile, 1, "after the upgrade")
        if check(msi_session.msiexec(variables, "/x", msi_session.windows_path(msi)) == 0,
                 "msiexec /x of version %s failed" % version):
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
    print("version %s replaces version %s under Wine" % (version, earlier))
    return 0


if __name__ == "__main__":
    sys.exit(main())
