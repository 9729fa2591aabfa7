#!/usr/bin/env python3
"""End-to-end tests of the real morvanik.exe under Wine on a virtual X display.

    e2e.py --app morvanik.exe --cli morvanik-cli.exe --driver morvanik-test-driver.exe \
           --wine wine64 --wineserver wineserver --source REPO --work DIR --shots DIR GROUP

Each GROUP (groups_*.py) is one ctest test with a Wine prefix of its own. The program is worked as a
user works it: started with a command line, through its menu, toolbar and keys (real
key presses and clicks by xdotool), its dialogs, and files dropped through X
drag-and-drop; what it shows is read back by the test driver. A report is right when
it equals, byte for byte, what morvanik-cli.exe prints for the same path."""

import argparse
import os
import shutil
import signal
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from groups_commands import group_close, group_failed_write, group_open, group_save  # noqa: E402
from groups_compare import group_compare, group_keep_text  # noqa: E402
from groups_dpi import group_dpi_144, group_dpi_192  # noqa: E402
from groups_folders import group_folder_compare, group_folders  # noqa: E402
from groups_manifest import group_manifest, group_manifest_record  # noqa: E402
from groups_jobs import group_long_read  # noqa: E402
from groups_key import group_compare_key  # noqa: E402
from groups_input import group_drop, group_keys  # noqa: E402
from groups_names import group_names, group_names_started  # noqa: E402
from groups_window import group_arguments, group_centred_odd_screen, group_startup, group_toolbar  # noqa: E402
from session import Failure, Session  # noqa: E402

RUN_LIMIT_SECONDS = 540  # below the ctest TIMEOUT of 600

# Each group and the size of its virtual screen.
GROUPS = {
    "startup": (group_startup, (1024, 768)),
    "centred_odd_screen": (group_centred_odd_screen, (1279, 1023)),
    "arguments": (group_arguments, (1024, 768)),
    "open": (group_open, (1024, 768)),
    "save": (group_save, (1024, 768)),
    "failed_write": (group_failed_write, (1024, 768)),
    "close": (group_close, (1024, 768)),
    "keys": (group_keys, (1024, 768)),
    "toolbar": (group_toolbar, (1024, 768)),
    "drop": (group_drop, (1024, 768)),
    "names": (group_names, (1024, 768)),
    "names_started": (group_names_started, (1024, 768)),
    "keep_text": (group_keep_text, (1024, 768)),
    "compare": (group_compare, (1024, 768)),
    "compare_key": (group_compare_key, (1024, 768)),
    "long_read": (group_long_read, (1024, 768)),
    "manifest": (group_manifest, (1024, 768)),
    "folders": (group_folders, (1024, 768)),
    "folder_compare": (group_folder_compare, (1024, 768)),
    "manifest_record": (group_manifest_record, (1024, 768)),
    # With the system's DPI (Wine's LogPixels) as well.
    "dpi_144": (group_dpi_144, (1600, 1000), 144),
    "dpi_192": (group_dpi_192, (1920, 1200), 192),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ["app", "cli", "driver", "wine", "wineserver", "source", "work", "shots"]:
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--keep", action="store_true", help="keep the Wine prefix after a passing run")
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()
    for name in ["xdotool", "import", "Xvfb"]:
        if not shutil.which(name):
            print("missing %s: install the packages in tools/debian-packages.txt" % name)
            return 1
    run, screen, *dpi = GROUPS[args.group]
    session = Session(args, args.group, screen, *dpi)

    def stop_now(number, frame):
        raise Failure("stopped by signal %d" % number)

    # Ends the run, and every process it started, before ctest's own time limit would
    # kill it without that.
    signal.signal(signal.SIGALRM, stop_now)
    signal.signal(signal.SIGTERM, stop_now)
    signal.alarm(RUN_LIMIT_SECONDS)
    try:
        session.start()
        run(session)
    except Failure as e:
        session.failures.append(str(e))
        session.note("STOPPED: %s" % e)
    finally:
        signal.alarm(0)
        session.stop()
    if session.failures:
        print("%d failed: %s" % (len(session.failures), "; ".join(session.failures)))
        return 1
    if not args.keep:
        shutil.rmtree(session.prefix, ignore_errors=True)
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
