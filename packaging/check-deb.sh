#!/usr/bin/env bash
# Checks a built Debian package without changing this machine: its control data and file list,
# lintian when it is installed, and an install, a check of every file and a purge in a
# temporary dpkg root, after which that root must hold nothing of the package.
# Usage: packaging/check-deb.sh PACKAGE.deb
set -euo pipefail
deb=$(readlink -f "$1")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "== control"
dpkg-deb --info "$deb"
echo "== contents"
dpkg-deb --contents "$deb"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/games/brinwick ./usr/lib/games/brinwick/brinwick ./usr/share/games/brinwick/Data/Data.pp \
  ./usr/share/games/brinwick/sound/1.xm ./usr/share/games/brinwick/sound/2.xm \
  ./usr/share/man/man6/brinwick.6.gz ./usr/share/icons/hicolor/scalable/apps/brinwick.svg \
  ./usr/share/icons/hicolor/48x48/apps/brinwick.png ./usr/share/doc/brinwick/copyright; do
  grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done
grep -q '^\./usr/share/applications/.*\.desktop$' <<<"$contents" || fail "the package has no desktop entry"
grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' <<<"$contents" || fail "the package has no AppStream entry"
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the section is not games"
dpkg-deb --field "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"

if command -v lintian >/dev/null 2>&1; then
  echo "== lintian"
  lintian --tag-display-limit 0 "$deb" || true
else
  echo "== lintian is not installed (apt-get install lintian); skipped"
fi

echo "== install and purge in a temporary dpkg root"
troot=$(mktemp -d)
trap 'rm -rf "$troot"' EXIT
mkdir -p "$troot/var/lib/dpkg/updates" "$troot/var/lib/dpkg/info" "$troot/var/log"
: >"$troot/var/lib/dpkg/status"
: >"$troot/var/lib/dpkg/available"
# The root holds none of the libraries the package depends on, so dependencies are not checked.
dpkg --root="$troot" --log="$troot/var/log/dpkg.log" --force-depends --force-not-root \
  --force-script-chrootless -i "$deb" >/dev/null
status=$(dpkg-query --admindir="$troot/var/lib/dpkg" -W -f='${Status}' brinwick)
[ "$status" = "install ok installed" ] || fail "after the install dpkg says: $status"
while read -r f; do
  [ -e "$troot$f" ] || fail "$f is listed but not installed"
done < <(dpkg-query --admindir="$troot/var/lib/dpkg" -L brinwick)
# The libraries come from this machine; the command and the game from the root.
version=$("$troot/usr/games/brinwick" --version 2>&1) || fail "the installed brinwick --version: $version"
echo "installed: $version"
dpkg --root="$troot" --log="$troot/var/log/dpkg.log" --force-depends --force-not-root \
  --force-script-chrootless --purge brinwick >/dev/null
left=$(cd "$troot" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path './var/log*' \( -type f -o -type l \))
[ -z "$left" ] || fail "files left after the purge: $left"
status=$(dpkg-query --admindir="$troot/var/lib/dpkg" -W -f='${Status}' brinwick 2>/dev/null || echo purged)
case $status in
  purged | "unknown ok not-installed" | "") ;;
  *) fail "after the purge dpkg says: $status" ;;
esac

if [ $failures -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "check-deb: the package installs and purges cleanly"
