#!/usr/bin/env bash
# Builds the Debian package (scripts/package), checks it with lintian,
# installs it on this machine with apt-get, checks what it installed and that
# the installed plumo-tv starts and paints its pairing screen, then purges it.
# The start runs under Xvfb in a network namespace with only loopback up: the
# production build's backend is out of reach there, so the page shows the
# pairing screen of a screen without a network, whose QR code leads to the
# production web app's download page, which also shows that the page was
# built with the production profile. Usage: install-test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
expected_qr="https://app.plumo.example/#/download"
expected_version=$(sed -n 's/^project(plumo_tv VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
app_id=tv.plumo.PlumoTV

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: installing a package needs root"
  exit 77
fi
# The package is machine-wide: a run from another worktree waits here.
exec 9>/run/lock/plumo-tv-package-test.lock
flock -w 1800 9
if dpkg-query -W -f='${Status}' plumo-tv 2>/dev/null | grep "install ok installed" >/dev/null; then
  echo "SKIP: plumo-tv is already installed on this machine, and this test would purge it"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plumo-package-test.XXXXXX")
cleanup() {
  if dpkg-query -W plumo-tv >/dev/null 2>&1; then
    apt-get purge -y -q -o DPkg::Lock::Timeout=600 plumo-tv >"$work/purge.log" 2>&1 || cat "$work/purge.log"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb=$("$source_dir/scripts/package" | tee /dev/stderr | tail -n 1)
[ -f "$deb" ] || fail "scripts/package made no package ($deb)"

# The release tree is built without the tests: it looked for none of their packages.
cache="$(dirname "$deb")/CMakeCache.txt"
if grep -qE '^(XVFB_RUN|GTest_DIR|NETFILTER_QUEUE_FOUND)[:=]' "$cache"; then
  fail "the package's release tree looked for test-only packages: $(grep -E '^(XVFB_RUN|GTest_DIR|NETFILTER_QUEUE_FOUND)[:=]' "$cache")"
fi

echo "lintian $deb"
lintian --fail-on error,warning --display-level ">=warning" "$deb" || fail "lintian reports the package"

echo "apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "$deb"

version=$(plumo-tv --version)
[ "$version" = "$expected_version" ] || fail "plumo-tv --version printed '$version', not '$expected_version'"
[ "$(command -v plumo-tv)" = /usr/bin/plumo-tv ] || fail "plumo-tv is not /usr/bin/plumo-tv"
for file in \
  /usr/share/applications/$app_id.desktop \
  /usr/share/metainfo/$app_id.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
  /usr/share/icons/hicolor/48x48/apps/$app_id.png \
  /usr/share/icons/hicolor/512x512/apps/$app_id.png \
  /usr/share/man/man1/plumo-tv.1.gz \
  /usr/lib/systemd/user/plumo-tv-kiosk.service \
  /usr/share/xsessions/plumo-tv-kiosk.desktop \
  /usr/share/wayland-sessions/plumo-tv-kiosk.desktop \
  /usr/bin/plumo-tv-kiosk-session; do
  [ -s "$file" ] || fail "the package installed no $file"
done
# The licence texts of the bundled front-end packages, React's among them.
# (grep reads to the end here and below: with pipefail, grep -q ending at the
# first match can leave the writer killed by SIGPIPE and the check failed.)
zcat /usr/share/doc/plumo-tv/front-end-licences.gz | grep '^react [0-9.]* (MIT)$' >/dev/null ||
  fail "the package ships no licence text for the front end's React"
# The changelog and the metainfo carry the date of the commit the package was built from.
release_day=$(TZ=UTC0 git -C "$source_dir" log -1 --format=%cd --date=format-local:%Y-%m-%d)
grep -q "date=\"$release_day\"" /usr/share/metainfo/$app_id.metainfo.xml ||
  fail "the metainfo's release date is not $release_day"
zcat /usr/share/doc/plumo-tv/changelog.gz | grep "$(LC_ALL=C TZ=UTC0 date -d "@$(git -C "$source_dir" log -1 --format=%ct)" '+%d %b %Y')" >/dev/null ||
  fail "the changelog's date is not the release commit's"
icon_size=$(identify -format '%wx%h' /usr/share/icons/hicolor/48x48/apps/$app_id.png)
[ "$icon_size" = 48x48 ] || fail "the 48x48 icon is $icon_size"
LC_ALL=C MANWIDTH=80 man -l /usr/share/man/man1/plumo-tv.1.gz 2>/dev/null | grep -- '--kiosk' >/dev/null ||
  fail "the manual page does not describe --kiosk"
appstreamcli validate --no-net --pedantic /usr/share/metainfo/$app_id.metainfo.xml ||
  fail "the AppStream metainfo does not validate"

echo "windowed start of /usr/bin/plumo-tv under Xvfb, without a network"
# Inside the namespaces: a private X server (it picks a free display), a
# session bus, plumo-tv, and screenshots until a QR code reads. The private
# PID namespace ends every process started there (the accessibility bus the
# session bus starts outlives the bus) when the script ends; the private
# mount namespace gives it its own /tmp/.X11-unix, so no X server of another
# namespace answers at the same socket path (the web process's sandbox
# connects by path), and its own /proc, so the process ids the web process's
# sandbox looks up there are the namespace's own.
unshare --net --pid --mount --fork --kill-child --mount-proc -- bash -s "$work" "$expected_qr" <<'INSIDE' || fail "no pairing screen (log: see above)"
set -euo pipefail
work=$1
expected_qr=$2
ip link set lo up
mount -t tmpfs tmpfs /tmp/.X11-unix
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for ((tries = 0; tries < 200; tries++)); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
dbus-run-session -- plumo-tv --dev-windowed --dev-data-dir="$work/web-data" >"$work/plumo-tv.log" 2>&1 &
tv=$!
trap 'kill $tv $xvfb 2>/dev/null; wait 2>/dev/null' EXIT
deadline=$((SECONDS + 300))
while ((SECONDS < deadline)); do
  kill -0 $tv 2>/dev/null || { echo "plumo-tv exited early:"; cat "$work/plumo-tv.log"; exit 1; }
  import -display "$DISPLAY" -window root "$work/screen.png" 2>/dev/null || true
  text=$(zbarimg -q --raw "$work/screen.png" 2>/dev/null || true)
  if [ "$text" = "$expected_qr" ]; then
    echo "the pairing screen shows the QR code of $text"
    exit 0
  fi
  sleep 0.5
done
echo "no QR code of $expected_qr within 300 s (last read: '${text:-nothing}'); plumo-tv's output:"
cat "$work/plumo-tv.log"
exit 1
INSIDE

echo "apt-get purge plumo-tv"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 plumo-tv
[ ! -e /usr/bin/plumo-tv ] || fail "/usr/bin/plumo-tv is still there after the purge"
echo "PASS"
