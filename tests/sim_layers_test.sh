#!/usr/bin/env bash
# The simulated PC's folders in layers, each using only those below it:
# core, chips, bios, dos, drivers, harness. Names every include that
# reaches up.
set -euo pipefail
cd "$1/platform/sim"
layers=(core chips bios dos drivers harness)
rank() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then echo "$i"; fi
  done
}
bad=0
for dir in "${layers[@]}"; do
  mine=$(rank "$dir")
  while IFS=: read -r file _ line; do
    used=$(sed -E 's|.*"platform/sim/([a-z]+)/.*|\1|' <<<"$line")
    r=$(rank "$used")
    if [ -n "$r" ] && [ "$r" -gt "$mine" ]; then
      echo "sim layers: $dir/$file includes $used/, a layer above it: $line"
      bad=1
    fi
  done < <(cd "$dir" && grep -Hn '#include "platform/sim/' -- *.cpp *.h 2>/dev/null || true)
done
[ "$bad" -eq 0 ] && echo "sim layers: no folder includes one above it"
exit "$bad"
