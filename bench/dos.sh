#!/usr/bin/env bash
# Prints the size of KORVANE.COM, and the wall time and the number of
# scenarios of the end-to-end run in the emulators (DOSBox 0.74, DOSBox-X
# and QEMU with SeaBIOS and FreeDOS, every scenario in parallel), and the
# scenarios per emulator. Usage: bench/dos.sh [BUILD-DIR]
# [dosbox_e2e.py options, e.g. --jobs 2]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target korvane_com kcapture_com \
  korvane-sim dos_tool_probe dos_tool_waitkey >/dev/null
com="$build/platform/dos/KORVANE.COM"
size=$(stat -c %s "$com")
echo "KORVANE.COM: $size bytes ($(( size * 100 / 49152 ))% of the 48 KiB limit)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s.%N)
status=0
python3 tests/e2e/dosbox_e2e.py --com "$com" --helpers "$build/platform/dos" \
  --sim "$build/korvane-sim" --work "$work" "$@" | tee "$work/log" || status=$?
end=$(date +%s.%N)
n=$(sed -n 's/^e2e: \([0-9]*\) scenarios,.*/\1/p' "$work/log")
for emulator in dosbox dosbox-x qemu; do
  echo "$emulator: $(grep -c "^[^ ]* \[$emulator " "$work/log" || true) scenarios"
done
awk -v s="$start" -v e="$end" -v n="${n:-0}" -v p="$(nproc)" 'BEGIN {
  printf "end-to-end run: %.1f s wall, %d scenarios, %d processors\n", e - s, n, p }'
exit $status
