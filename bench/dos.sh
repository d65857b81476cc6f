#!/usr/bin/env bash
# Prints the size of KORVANE.COM and how long the DOSBox end-to-end run
# takes. Usage: bench/dos.sh [BUILD-DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target korvane_com korvane-sim \
  dos_tool_fontdump dos_tool_waitkey >/dev/null
com="$build/platform/dos/KORVANE.COM"
size=$(stat -c %s "$com")
echo "KORVANE.COM: $size bytes ($(( size * 100 / 61440 ))% of the 60 KiB limit)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s.%N)
python3 tests/e2e/dosbox_e2e.py --com "$com" --helpers "$build/platform/dos" \
  --sim "$build/korvane-sim" --work "$work"
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "DOSBox end-to-end run: %.1f s\n", e - s }'
