#!/usr/bin/env bash
# The arrows between the source folders, as the includes draw them: a line
# #include "a/b/name.h" in a file of folder F is an arrow from F to a/b.
# Prints every folder's arrows and fails (exit 1, naming the arrow and one
# file that draws it) when
#   - two folders reach each other (the arrows must run one way),
#   - a folder under platform/ reaches sim/ (the simulator stays out of the
#     platform: the board's implementation of platform.h lives in sim/),
#   - the core (app firmware hw acpi nvvar text capture) reaches anything but
#     itself and platform/ (platform.h; the target's include folder is found
#     without a folder name).
#
#   tools/include-arrows.sh [SOURCE_DIR]      (default: the clone it lies in)
set -euo pipefail
src=${1:-$(dirname "$0")/..}
cd "$src"
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files '*.h' '*.cpp' '*.S' '*.inc'
  else
    find . -path './build*' -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.S' -o -name '*.inc' \) -print |
      sed 's|^\./||'
  fi
}
sources | while read -r f; do
  from=$(dirname "$f")
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$f" | while read -r target; do
    to=$(dirname "$target")
    if [ -d "$to" ] && [ "$to" != "$from" ]; then printf '%s %s %s\n' "$from" "$to" "$f"; fi
  done
done | sort -u -k1,2 | awk '
  { arrow[$1 " " $2] = $3; reach[$1, $2] = 1; node[$1] = 1; node[$2] = 1; out[$1] = out[$1] " " $2 }
  END {
    for (k in node) for (i in node) if ((i, k) in reach) for (j in node) if ((k, j) in reach) reach[i, j] = 1
    for (f in out) print f " ->" out[f] | "sort"
    close("sort")
    bad = 0
    for (a in arrow) {
      split(a, p, " ")
      if ((p[2], p[1]) in reach) { print "cycle: " p[1] " -> " p[2] " (" arrow[a] ") and back"; bad = 1 }
      if (p[1] ~ /^platform(\/|$)/ && p[2] ~ /^sim(\/|$)/) { print "platform reaches the simulator: " p[1] " -> " p[2] " (" arrow[a] ")"; bad = 1 }
      if (p[1] ~ /^(app|firmware|hw|acpi|nvvar|text|capture)$/ && p[2] !~ /^(app|firmware|hw|acpi|nvvar|text|capture|platform)$/) {
        print "the core reaches " p[2] ": " p[1] " (" arrow[a] ")"; bad = 1
      }
    }
    exit bad
  }'
