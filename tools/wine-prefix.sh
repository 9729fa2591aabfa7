#!/bin/sh
# Makes a fresh Wine prefix at $1 for running the Windows programs: removes whatever
# was there, initialises it and waits until Wine is done with it. WINE and WINESERVER
# are the programs that the Windows tree's configuration found.
#
# The visual theme is switched off, so that the common controls draw in the classic
# style: the same on every machine, and what the toolbar tests and screenshots expect.
# The program is right with the theme too (its toolbar then asks the main window for
# its background), but that look depends on the theme files of the Wine release.
set -eu
prefix=${1:?usage: wine-prefix.sh PREFIX}
wine=${WINE:?WINE names the wine64 program}
wineserver=${WINESERVER:?WINESERVER names the wineserver program}

mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
rm -rf "$prefix"
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
"$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' \
    /v ThemeActive /t REG_SZ /d 0 /f >/dev/null 2>&1
"$wineserver" -w
