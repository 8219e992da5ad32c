#!/usr/bin/env bash
# The Debian package: built with cpack from this build, unpacked into a scratch root, and run from
# the installed paths.
set -euo pipefail
build="${KORVANE_BUILD_DIR:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1); then
  echo "FAIL: cpack did not build the package:" >&2
  cat "$work/cpack.log" >&2
  exit 1
fi
deb="$(ls "$work"/package/*.deb)"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(dpkg-deb --field "$deb" Package)" = korvane ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "5.2.3+4" ] || fail "package version $(dpkg-deb --field "$deb" Version)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for path in usr/lib/korvane/korvane usr/lib/korvane/korvane-cli usr/lib/korvane/data/app.so \
            usr/bin/korvane usr/bin/korvane-cli usr/share/applications/korvane.desktop \
            usr/share/icons/hicolor/256x256/apps/korvane.png usr/share/icons/hicolor/scalable/apps/korvane.svg; do
  [ -e "$root/$path" ] || fail "the package does not install /$path"
done
grep -qx "Exec=korvane" "$root/usr/share/applications/korvane.desktop" || fail "desktop entry Exec"
grep -qx "Icon=korvane" "$root/usr/share/applications/korvane.desktop" || fail "desktop entry Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/korvane.desktop"
fi

cli="$root/usr/bin/korvane-cli"
version="$("$cli" --version)"
[ "$version" = "5.2.3" ] || fail "korvane-cli --version printed '$version'"

# the demo scan, once the command-line tool has it
if "$cli" --help 2>&1 | grep -qw scan; then
  "$cli" scan --demo --seconds 2 >"$work/scan.txt" || fail "the installed demo scan failed"
  [ -s "$work/scan.txt" ] || fail "the installed demo scan printed nothing"
  echo "ok: demo scan from the installed path ($(wc -l <"$work/scan.txt") lines)"
else
  echo "note: korvane-cli has no scan subcommand yet; demo scan not checked"
fi

# the installed window program finds its data folder through the /usr/bin link: it keeps
# running (the time limit ends it) instead of stopping with the start failure
status=0
timeout 5 "$root/usr/bin/korvane" --demo >"$work/korvane.txt" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/korvane.txt" >&2; fail "installed korvane ended with $status"; }
echo "ok: package installs and runs from /usr/bin"
