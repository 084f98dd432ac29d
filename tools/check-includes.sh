#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one place that says which folder of src/ may include which; CI fails on any include that
# points up a floor.
#
#   floor 4  app                                       (start-up, main window, workspace)
#   floor 3  telephony voice customers orders sms maintenance calendar (beside each other, no cycles)
#   floor 2  core                                      (service bundle, program-wide values)
#   floor 1  data
#   floor 0  common
#
# A folder includes its own floor's files and any lower floor. The subsystems of floor 3 may use
# one another as long as the "uses" graph between them has no cycle. Screens: X/ui may include X,
# X/ui and the core and ui of lower floors (and of subsystems X may use); a core folder never
# includes a ui/ folder, its own included. app/main.cpp builds the program itself and counts as
# app/ui.
#
# usage: tools/check-includes.sh   (from anywhere; prints each offending include, exits 1)
set -euo pipefail
cd "$(dirname "$0")/../src"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' > "$TMP/files"
# "file<TAB>line<TAB>included path" for every quoted include.
grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . \
    | sed -E 's|^\./||; s|^([^:]+):([0-9]+):[^"]*"([^"]+)".*|\1\t\2\t\3|' > "$TMP/includes"

awk -F'\t' -v edges="$TMP/edges" '
    BEGIN { floor["common"] = 0; floor["data"] = 1; floor["core"] = 2
            floor["telephony"] = 3; floor["voice"] = 3; floor["customers"] = 3; floor["orders"] = 3
            floor["sms"] = 3; floor["maintenance"] = 3; floor["calendar"] = 3; floor["app"] = 4 }
    NR == FNR { exists[$0] = 1; next }
    function top(path) { return substr(path, 1, index(path, "/") - 1) }
    function is_ui(path) { return path ~ /(^|\/)ui\// }
    {
        file = $1; line = $2; target = $3
        dir = file; sub(/\/[^\/]*$/, "", dir)
        if ((dir "/" target) in exists) target = dir "/" target   # a name next to the file
        else if (!(target in exists)) next                          # generated or outside src/
        from = top(file); to = top(target)
        from_ui = is_ui(file) || file == "app/main.cpp"; to_ui = is_ui(target)
        if (!(from in floor) || !(to in floor)) {
            printf "%s:%s: includes %s: folder not placed on a floor (add it to tools/check-includes.sh)\n", file, line, target
            failures++; next
        }
        why = ""
        if (to_ui && !from_ui) why = "core code includes a screen"
        else if (floor[to] > floor[from]) why = sprintf("%s (floor %d) includes %s (floor %d)", from, floor[from], to, floor[to])
        else if (floor[to] == 3 && floor[from] == 3 && from != to) print from, to > edges
        if (why != "") { printf "%s:%s: includes %s: %s\n", file, line, target, why; failures++ }
    }
    END { exit failures > 0 }
' "$TMP/files" "$TMP/includes" && failures=0 || failures=1
touch "$TMP/edges"

# Subsystems beside each other: the graph of who uses whom must have no cycle.
if ! sort -u "$TMP/edges" | tsort > /dev/null 2> "$TMP/tsort"; then
    echo "subsystems include each other in a cycle:"
    sed 's/^tsort: //' "$TMP/tsort" | grep -v 'input contains a loop' | sed 's/^/  /'
    sort -u "$TMP/edges" | sed 's/ / uses /; s/^/  /'
    failures=1
fi

if [ $failures -gt 0 ]; then
    echo "check-includes: includes point up a floor or close a cycle" >&2
    exit 1
fi
echo "check-includes: every include points down or sideways without a cycle"
