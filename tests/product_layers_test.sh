#!/usr/bin/env bash
# The program's folders in layers: console, then pages, then the shell
# that dispatches to them. The console includes only itself and the pages
# only the console and one another; what a page needs of the shell is
# declared in pages/common/panel.h. Names every include that reaches up.
set -euo pipefail
cd "$1"
bad=0
check() {
  local dir=$1 allowed=$2 file line # allowed: the folders it may include
  while IFS=: read -r file _ line; do
    if ! grep -qE "#include \"($allowed)/" <<<"$line"; then
      echo "product layers: $file includes a folder above it: $line"
      bad=1
    fi
  done < <(grep -rHn '#include "' --include='*.cpp' --include='*.h' -- "$dir" || true)
}
check console 'console'
check pages 'console|pages'
[ "$bad" -eq 0 ] && echo "product layers: console and pages include nothing above them"
exit "$bad"
