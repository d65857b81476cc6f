#!/bin/sh
# Runs PROBE.COM in DOSBox (headless, the end-to-end test's configuration)
# with a file of requests and prints the answers.
#   tools/dos/run-in-dosbox.sh BUILD/platform/dos/PROBE.COM [CALLS.TXT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
probe=$1
calls=${2:-$here/dosbox-calls.txt}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$probe" "$dir/PROBE.COM"
tr -d '\r' < "$calls" | sed 's/$/\r/' > "$dir/CALLS.TXT"
HOME=$dir SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 60 dosbox -conf "$here/../../tests/e2e/dosbox.conf" -noconsole \
  -c "mount c \"$dir\"" -c "c:" -c "PROBE < CALLS.TXT > ANSWERS.TXT" -c exit \
  >/dev/null 2>&1
tr -d '\r' < "$dir/ANSWERS.TXT"
