#!/usr/bin/env bash
# The browser site's figures: its size gzip-compressed, the time to the
# first drawn screen and the CPU of the idle tab in headless Chromium.
# Builds the site first when it is not there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$root/build-web/site/index.html" ]; then
  "$root/scripts/build-web" >/dev/null
fi
exec python3 "$root/bench/web.py" "$root/build-web/site" "${1:-10}"
