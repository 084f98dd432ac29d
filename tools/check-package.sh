#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Proves the .deb the way a shop meets it: lintian finds no error in it, apt installs it with
# the dependencies it declares, the installed program prints its version and starts on a fresh
# data folder until its main window stands (offscreen, logged in as the administrator), and the
# package purges cleanly. Lintian's warnings are printed; the accepted ones are listed in the
# README's packaging section.
#
# usage: tools/check-package.sh quorvel_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "${1:?usage: tools/check-package.sh PACKAGE.deb}")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

echo "== lintian"
lintian --fail-on error --no-tag-display-limit "$deb"

size=$(stat -c %s "$deb")
echo "== size: $((size / 1024 / 1024)) MB"
[ "$size" -lt $((30 * 1024 * 1024)) ] || { echo "the package is 30 MB or more" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quorvel >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "== install"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null
for program in /usr/bin/quorvel /usr/bin/quorvel-phone /usr/share/quorvel/manual/index.html \
               /usr/share/applications/org.quorvel.Quorvel.desktop \
               /usr/share/icons/hicolor/scalable/apps/org.quorvel.Quorvel.svg \
               /usr/share/man/man1/quorvel.1.gz /usr/share/doc/quorvel/copyright; do
    [ -e "$program" ] || { echo "the package did not install $program" >&2; exit 1; }
done

echo "== run"
# Away from the source tree, so that nothing of the build can stand in for the installed files.
cd "$work"
export QT_QPA_PLATFORM=offscreen
quorvel --version
quorvel --help >/dev/null
HOME=$work XDG_DATA_HOME=$work/share XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen \
    QUORVEL_ADMIN_PASSWORD=check-start-1 timeout 120 quorvel --check-start
[ -f "$work/share/quorvel/data/calllog2.db" ] || { echo "the installed program made no database" >&2; exit 1; }

echo "== purge"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quorvel >/dev/null
[ ! -e /usr/bin/quorvel ] || { echo "purging left /usr/bin/quorvel" >&2; exit 1; }
echo "package check passed"
