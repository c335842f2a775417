#!/bin/sh
# The Debian packages built from debian/ in a copy of the source tree: their build dependencies
# match scripts/packages-build.txt and packages-server.txt, each holds its own files, lintian --pedantic finds no error
# or warning, the service unit passes systemd-analyze verify, and the three install into a
# scratch dpkg root, answer from there and purge without leaving a file.
# Usage: deb_test.sh SOURCE_DIR [WORK_DIR]
# With WORK_DIR (the build tree's folder for this test) the packages are built there, always at
# the same path, and the compiler's output is kept in WORK_DIR/ccache by ccache: a run after the
# first compiles only what changed, and the packages come out the same.
set -u
source=$(cd "$1" && pwd)
if [ $# -ge 2 ]; then
  mkdir -p "$2"
  keep=$(cd "$2" && pwd)
  work=$keep/build
  rm -rf "$work"
  mkdir "$work"
else
  keep=
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)

# Build-Depends are the packages a build needs, less build-essential (which every Debian build
# has: the compiler, make, dpkg-dev) and debhelper (named as debhelper-compat).
# Those marked <!nocheck> build and run the unit suites, and are test packages.
sed -n '/^Build-Depends:/,/^$/p' "$source/debian/control" | sed '1d; s/^ *//; s/,$//' | grep -v '^$' >"$work/control-deps"
grep -v '<!nocheck>' "$work/control-deps" | sed 's/ .*//; s/^debhelper-compat$/debhelper/' | sort >"$work/build-depends"
grep '<!nocheck>' "$work/control-deps" | sed 's/ .*//' | while read -r dep; do
  grep -q -x -F "$dep" "$source/scripts/packages-test.txt" || echo "$dep"
done >"$work/nocheck-extra"
[ -s "$work/nocheck-extra" ] &&
  fail "debian/control's <!nocheck> Build-Depends not in scripts/packages-test.txt: $(cat "$work/nocheck-extra")"
cat "$source/scripts/packages-build.txt" "$source/scripts/packages-server.txt" | grep -v '^#' | grep -v -x -e g++ -e make -e build-essential -e dpkg-dev |
  sort >"$work/packages-build"
diff "$work/packages-build" "$work/build-depends" >"$work/deps.diff" ||
  fail "debian/control's Build-Depends (>) differ from scripts/packages-build.txt and packages-server.txt (<): $(cat "$work/deps.diff")"

# The build, in a copy: the source tree is left as it was, build folders and all.
mkdir "$work/src"
(cd "$source" && tar -cf - --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./debian/.debhelper .) |
  (cd "$work/src" && tar -xf -)
if [ -n "$keep" ] && command -v ccache >/dev/null 2>&1; then
  # CMake takes the compiler launcher from the environment; the cache is this test's alone.
  export CCACHE_DIR="$keep/ccache" CCACHE_MAXSIZE=1G CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  ccache --zero-stats >/dev/null 2>&1
fi
(cd "$work/src" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; echo "FAIL: dpkg-buildpackage" >&2; exit 1; }
if [ -n "${CCACHE_DIR:-}" ]; then
  echo "== the compiler's cache (ccache) in this build"
  ccache --print-stats 2>/dev/null | grep -E '^(direct_cache_hit|preprocessed_cache_hit|cache_miss)\b' | tr '\t' ' '
fi
arch=$(dpkg --print-architecture)
game=$work/brinwick_${version}_$arch.deb
data=$work/brinwick-data_${version}_all.deb
scores=$work/brinwick-scores_${version}_$arch.deb
for deb in "$game" "$data" "$scores"; do
  [ -f "$deb" ] || { echo "FAIL: no $(basename "$deb") among: $(ls "$work")" >&2; exit 1; }
done

# Each package's files, exactly (folders aside; beside them each has its copyright, changelog and
# lintian overrides).
files() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's,^\./,/,' | sort; }
expect_files() {
  deb=$1
  name=$(dpkg-deb --field "$deb" Package)
  shift
  for f in "$@" /usr/share/doc/$name/copyright /usr/share/doc/$name/changelog.Debian.gz /usr/share/lintian/overrides/$name; do
    echo "$f"
  done | sort >"$work/expected"
  files "$deb" >"$work/actual"
  diff "$work/expected" "$work/actual" >"$work/files.diff" || fail "$name's files, expected (<) and packaged (>): $(cat "$work/files.diff")"
}
icons=
for size in 16 22 24 32 48 64 128 256; do icons="$icons /usr/share/icons/hicolor/${size}x$size/apps/brinwick.png"; done
# shellcheck disable=SC2086
expect_files "$game" /usr/games/brinwick /usr/lib/games/brinwick/brinwick \
  /usr/share/applications/org.brinwick.brinwick.desktop /usr/share/metainfo/org.brinwick.brinwick.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/brinwick.svg $icons /usr/share/man/man6/brinwick.6.gz
expect_files "$data" /usr/share/games/brinwick/Data/Data.pp /usr/share/games/brinwick/sound/1.xm \
  /usr/share/games/brinwick/sound/2.xm
expect_files "$scores" /usr/sbin/brinwick-scores /lib/systemd/system/brinwick-scores.service \
  /etc/default/brinwick-scores /usr/share/man/man8/brinwick-scores.8.gz

field() { dpkg-deb --field "$1" "$2"; }
[ "$(field "$data" Architecture)" = all ] || fail "brinwick-data is not Architecture: all"
[ "$(field "$game" Architecture)" = "$arch" ] && [ "$(field "$scores" Architecture)" = "$arch" ] ||
  fail "brinwick and brinwick-scores are not built for $arch"
for deb in "$game" "$data" "$scores"; do
  [ "$(field "$deb" Version)" = 1.0.0-1 ] || fail "$(basename "$deb") is version $(field "$deb" Version), not 1.0.0-1"
done
field "$game" Depends | grep -q "brinwick-data (= $version)" || fail "brinwick does not depend on its own brinwick-data"
field "$game" Depends | grep -q libsdl2 || fail "brinwick does not depend on SDL2"
field "$game" Depends | grep -q fonts-comfortaa || fail "brinwick does not depend on its text face"
# libcurl is loaded at the first score sent: no shared-library dependency names it.
field "$game" Depends | grep -q 'libcurl4 (>= 7.85.0)' || fail "brinwick does not depend on libcurl"
field "$scores" Depends | grep -q libsqlite3 || fail "brinwick-scores does not depend on SQLite"
[ "$(field "$game" Section)" = games ] || fail "brinwick's section is not games"
dpkg-deb --ctrl-tarfile "$scores" | tar -xOf - ./conffiles 2>/dev/null | grep -qx /etc/default/brinwick-scores ||
  fail "/etc/default/brinwick-scores is not a conffile"
# Nothing installed names an example address, the loopback score server or an undecided licence.
mkdir "$work/x"
for deb in "$game" "$data" "$scores"; do dpkg-deb -x "$deb" "$work/x"; done
leaks=$(grep -rlI -e 'example\.\(org\|com\)' -e '127\.0\.0\.1:8080' -e UNDECIDED "$work/x" | sed "s,^$work/x,,")
[ -z "$leaks" ] || fail "placeholders in installed files: $leaks"

if command -v lintian >/dev/null 2>&1; then
  lintian --pedantic --display-info --tag-display-limit 0 "$game" "$data" "$scores" >"$work/lintian.log" 2>&1
  echo "== lintian --pedantic"
  grep -v 'running with root privileges' "$work/lintian.log"
  grep -E '^[EW]: ' "$work/lintian.log" >/dev/null && fail "lintian reports errors or warnings"
else
  fail "lintian is not installed (scripts/packages-test.txt)"
fi

if command -v systemd-analyze >/dev/null 2>&1; then
  # The packaged unit in a root of its own: the package's files and the host's targets.
  cp /lib/systemd/system/*.target "$work/x/lib/systemd/system/"
  systemd-analyze verify --man=no --root="$work/x" brinwick-scores.service >"$work/verify.log" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$work/verify.log")"
  [ -s "$work/verify.log" ] && fail "systemd-analyze verify complains: $(cat "$work/verify.log")"
else
  fail "systemd-analyze is missing (the systemd package, scripts/packages-test.txt)"
fi

echo "== install and purge in a scratch dpkg root"
troot=$work/root
mkdir -p "$troot/var/lib/dpkg/updates" "$troot/var/lib/dpkg/info" "$troot/var/log"
: >"$troot/var/lib/dpkg/status"
: >"$troot/var/lib/dpkg/available"
# The root holds none of the libraries the packages depend on, so dependencies are not checked;
# the maintainer scripts run on this machine's tools (they touch only the root's own files).
dpkgr() { dpkg --root="$troot" --log="$troot/var/log/dpkg.log" --force-depends --force-not-root --force-script-chrootless "$@"; }
dpkgr -i "$data" "$game" "$scores" >"$work/dpkg.log" 2>&1 || fail "the install: $(cat "$work/dpkg.log")"
for name in brinwick brinwick-data brinwick-scores; do
  status=$(dpkg-query --admindir="$troot/var/lib/dpkg" -W -f='${Status}' "$name")
  [ "$status" = "install ok installed" ] || fail "after the install dpkg says of $name: $status"
  while read -r f; do
    [ -e "$troot$f" ] || fail "$f is listed in $name but not installed"
  done <<EOF
$(dpkg-query --admindir="$troot/var/lib/dpkg" -L "$name")
EOF
done
out=$("$troot/usr/games/brinwick" --version 2>&1) || fail "the installed brinwick --version: $out"
echo "installed: $out"
"$troot/usr/sbin/brinwick-scores" --help >"$work/help.txt" 2>&1 || fail "the installed brinwick-scores --help: $(cat "$work/help.txt")"
# A database the service made: the purge takes it too.
mkdir -p "$troot/var/lib/private/brinwick-scores"
echo table >"$troot/var/lib/private/brinwick-scores/scores.db"
ln -s private/brinwick-scores "$troot/var/lib/brinwick-scores"
dpkgr --purge brinwick brinwick-data brinwick-scores >"$work/dpkg.log" 2>&1 || fail "the purge: $(cat "$work/dpkg.log")"
left=$(cd "$troot" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path './var/log*' \( -type f -o -type l \))
[ -z "$left" ] || fail "files left after the purge: $left"
for name in brinwick brinwick-data brinwick-scores; do
  status=$(dpkg-query --admindir="$troot/var/lib/dpkg" -W -f='${Status}' "$name" 2>/dev/null || echo purged)
  case $status in
    purged | "unknown ok not-installed" | "") ;;
    *) fail "after the purge dpkg says of $name: $status" ;;
  esac
done

if [ $failures -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "deb: the three packages build, pass lintian, install and purge cleanly"
