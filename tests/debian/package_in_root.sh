#!/bin/bash
# The Debian package installed into a fresh root of its own, used there and purged:
# the program's version, its manual page through man, its completion in bash, and
# nothing of it left afterwards.
#   package_in_root.sh DEB VERSION WORK
set -euo pipefail
deb=$1 version=$2 work=$3
root=$work/root
rm -rf "$work"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root has no libc of its own: the dependencies are the machine's.
dpkg=(dpkg --root="$root" --log="$work/dpkg.log" --force-depends --force-not-root)
"${dpkg[@]}" --install "$deb"

fail() { echo "$*"; exit 1; }
run=$("$root/usr/bin/morvanik-cli" --version)
[ "$run" = "morvanik-cli $version" ] || fail "--version says \"$run\""

page=$root/usr/share/man/man1/morvanik-cli.1.gz
shown=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -P cat -l "$page" 2> "$work/man.err")
[ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
for text in "SYNOPSIS" "--manifest MANIFEST" "EXIT STATUS" "crc_header_undated" "SEE ALSO" \
            "/usr/share/doc/morvanik/MORVANIK.TXT"; do
    grep -qF -- "$text" <<< "$shown" || fail "the manual page lacks \"$text\""
done

completion=$root/usr/share/bash-completion/completions/morvanik-cli
completed=$(bash --norc -c '
    source "$1"
    function=$(complete -p morvanik-cli | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    COMP_WORDS=(morvanik-cli --man) COMP_CWORD=1
    "$function"
    echo "${COMPREPLY[*]}"' bash "$completion")
[ "$completed" = --manifest ] || fail "--man completes to \"$completed\""

"${dpkg[@]}" --purge morvanik
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg" \
       -not -path "$root/var/lib/dpkg/*")
[ -z "$left" ] || fail "left after the purge: $left"
echo "installed, used and purged in $root: nothing left"
