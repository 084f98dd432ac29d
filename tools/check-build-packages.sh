#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the build read a file from a Debian package that ./dev neither installs nor gets
# through the dependencies of what it installs. A machine with extra packages builds fine without
# them; a fresh machine would not, so the files the build really read are the evidence:
#   - headers and other compiler inputs, from Ninja's dependency records (ninja -t deps);
#   - programs, libraries and archives on the command lines (ninja -t commands), -lNAME resolved
#     the way the linker does;
#   - the CMake files the configure step loaded (the inputs of build.ninja's RERUN_CMAKE rule);
#   - cmake and ninja themselves.
# Each file is mapped to its package with one batched dpkg -S and compared with the closure of
# `./dev packages` (apt-cache depends --recurse over hard dependencies, installed packages only).
#
# usage: tools/check-build-packages.sh [BUILD_DIR]   (default: $BUILD_DIR or ./build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${BUILD_DIR:-$ROOT/build}}
[ -f "$BUILD/build.ninja" ] || { echo "check-build-packages: no Ninja build in $BUILD" >&2; exit 2; }
BUILD=$(cd "$BUILD" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# --- 1. What the build read -------------------------------------------------------------------
{
    # Dependency records: "target: #deps N, ..." then one indented input per line.
    ninja -C "$BUILD" -t deps | awk '/^ +[^ ]/ { print $1 }'

    # Command lines: absolute paths and -lNAME (resolved below).
    ninja -C "$BUILD" -t commands | tr ' \t"'"'"';:=' '\n\n\n\n\n\n' | grep -E '^(/|-l[^ ]+$)' || true

    # The CMake files the configure step loaded: the implicit inputs of the RERUN_CMAKE edge.
    awk '/^build build\.ninja( |:)/ { on = 1 }
         on { for (i = 1; i <= NF; i++) if ($i ~ /^\//) print $i; if ($NF != "$") exit }' \
        "$BUILD/build.ninja"

    command -v ninja
    sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' "$BUILD/CMakeCache.txt"
} | sort -u > "$TMP/tokens"

# -lNAME becomes the file the linker takes (shared first, then static), when the system has one.
grep -E '^-l' "$TMP/tokens" | sed 's/^-l//' | while read -r lib; do
    for f in "lib$lib.so" "lib$lib.a"; do
        p=$(g++ -print-file-name="$f")
        if [ "$p" != "$f" ]; then echo "$p"; break; fi
    done
done > "$TMP/libs"

# Files outside the checkout and the build folder (tokens that are folders are -I paths etc.).
grep -E '^/' "$TMP/tokens" | cat - "$TMP/libs" | xargs -d '\n' realpath -s -m -q -- \
    | grep -v -e "^$ROOT/" -e "^$BUILD/" | sort -u | while read -r f; do
        [ -f "$f" ] && echo "$f"
    done > "$TMP/files" || true

# --- 2. Which package each file comes from ----------------------------------------------------
# Packages list a file under the name they ship it as: try the path as read, then with symlinks
# resolved, each also in its /lib <-> /usr/lib form (merged /usr).
xargs -d '\n' realpath -- < "$TMP/files" | paste "$TMP/files" - \
    | awk -F'\t' '{ for (i = 1; i <= 2; i++) { c = $i; print $1 "\t" c
                       if (c ~ /^\/usr\/(lib|bin|sbin)\//) print $1 "\t" substr(c, 5)
                       else if (c ~ /^\/(lib|bin|sbin)\//) print $1 "\t/usr" c } }' \
    | sort -u > "$TMP/candidates"

cut -f2 "$TMP/candidates" | sort -u > "$TMP/candidate-paths"
if [ -s "$TMP/candidate-paths" ]; then
    xargs -d '\n' dpkg -S < "$TMP/candidate-paths" 2>/dev/null | grep -v '^diversion by' > "$TMP/owners" || true
else
    : > "$TMP/owners"
fi

# owners: "pkg[:arch][, pkg2...]: /path"  ->  "/path<TAB>pkg" per package
awk '{ i = index($0, ": /"); pkgs = substr($0, 1, i - 1); path = substr($0, i + 2)
       n = split(pkgs, p, ", "); for (k = 1; k <= n; k++) { sub(/:.*/, "", p[k]); print path "\t" p[k] } }' \
    "$TMP/owners" | sort -u > "$TMP/path-owner"

# file -> first owner found among its candidates
awk -F'\t' 'NR == FNR { owner[$1] = owner[$1] ? owner[$1] : $2; next }
            { if ($1 in done) next; if ($2 in owner) { print $1 "\t" owner[$2]; done[$1] = 1 } }' \
    "$TMP/path-owner" "$TMP/candidates" > "$TMP/file-owner"

cut -f1 "$TMP/file-owner" | sort -u | comm -23 "$TMP/files" - > "$TMP/unowned"

# --- 3. What ./dev brings -----------------------------------------------------------------------
"$ROOT/dev" packages > "$TMP/listed"
xargs apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
      --no-breaks --no-replaces --no-enhances < "$TMP/listed" 2>/dev/null \
    | awk '/^[^ <]/ { sub(/:.*/, ""); print }' | cat - "$TMP/listed" | sort -u > "$TMP/closure"

# --- 4. Verdict ---------------------------------------------------------------------------------
cut -f2 "$TMP/file-owner" | sort -u | comm -23 - "$TMP/closure" > "$TMP/missing"
status=0
if [ -s "$TMP/missing" ]; then
    status=1
    echo "The build reads files from Debian packages that ./dev does not install (add them to PACKAGES in ./dev):"
    while read -r pkg; do
        example=$(awk -F'\t' -v p="$pkg" '$2 == p { print $1; exit }' "$TMP/file-owner")
        echo "  $pkg   (e.g. $example)"
    done < "$TMP/missing"
fi
if [ -s "$TMP/unowned" ]; then
    status=1
    echo "The build reads files that no Debian package provides:"
    sed 's/^/  /' "$TMP/unowned"
fi
[ $status -eq 0 ] && echo "check-build-packages: $(wc -l < "$TMP/files") files from $(cut -f2 "$TMP/file-owner" | sort -u | wc -l) packages, all brought by ./dev"
exit $status
