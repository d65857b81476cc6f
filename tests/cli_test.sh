#!/usr/bin/env bash
# The front-end's command line: options, profiles, exit codes, headless
# runs, and the terminal mode in tmux.
set -uo pipefail
sim="$1"
tmp=$(mktemp -d)
trap 'tmux -L "korvane-cli-$$" kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
failures=0 passed=0
check() { # description, command...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}
code_of() { "$@" >"$tmp/out" 2>"$tmp/err"; echo $?; }

check "--help exits 0" test "$(code_of "$sim" --help)" = 0
check "--help text" grep -q -- "--profile NAME|FILE" "$tmp/out"
check "--version" test "$(code_of "$sim" --version)" = 0
check "--version text" grep -q "System Korvane 0.9.8e" "$tmp/out"
check "--list-profiles" test "$(code_of "$sim" --list-profiles)" = 0
check "default listed" grep -q "^default " "$tmp/out"
check "unknown option is 2" test "$(code_of "$sim" --frobnicate)" = 2

printf '[bios]\nmodel = 0x100\n' >"$tmp/range.toml"
check "out of range is 2" test "$(code_of "$sim" --profile "$tmp/range.toml" --headless)" = 2
check "range message" grep -q "range.toml:2: key 'bios.model': value 256 out of range" "$tmp/err"
printf '[bios]\nmodel = 0xFC\ncolour = 1\n' >"$tmp/unknown.toml"
check "unknown key is 2" test "$(code_of "$sim" --profile "$tmp/unknown.toml" --headless)" = 2
check "unknown key message" grep -q "unknown.toml:3: key 'bios.colour': unknown key" "$tmp/err"
printf '[bios\n' >"$tmp/broken.toml"
check "malformed is 2" test "$(code_of "$sim" --profile "$tmp/broken.toml" --headless)" = 2
check "malformed message" grep -q "broken.toml:1: " "$tmp/err"
check "missing file is 2" test "$(code_of "$sim" --profile "$tmp/none.toml" --headless)" = 2
check "no such built-in is 2" test "$(code_of "$sim" --profile nosuch --headless)" = 2
check "bad key script is 2" test "$(code_of "$sim" --headless --keys "C,Flap")" = 2

# Hostile options and key scripts: refused with 2, never wrapped or run.
for bad in "--idle-ms -1" "--idle-ms 4294967296" "--press-ms 4294967296" \
  "--press-ms 0" "--settle-ms +5" "--press-ms 1e3" "--limit-ms 0" \
  "--keys C,hold:C:0" "--keys C,wait:-1" "--keys C,wait:99999999999999999999" \
  "--keys C,hold:Down:5000 --limit-ms 3000"; do
  # shellcheck disable=SC2086
  check "refused: $bad" test "$(code_of "$sim" --headless --keys T $bad)" = 2
done
check "time limit is 3" test "$(code_of "$sim" --headless --keys C,wait:3000 --limit-ms 3500 --idle-ms 100000)" = 3
check "time limit note" grep -q "run stopped: virtual time limit reached" "$tmp/err"
# A profile may not answer the program's exit: refused, not a hang.
printf '[[answer]]\nint = 0x21\nah = 0x4C\n' >"$tmp/exit.toml"
check "answer to the exit is 2" test "$(code_of timeout 20 "$sim" --profile "$tmp/exit.toml" --headless --keys C,wait:1500,F10,Y)" = 2
check "answer to the exit message" grep -q "exit.toml:2: key 'answer\[0\].int': an answer must not match INT 21h AH=4Ch" "$tmp/err"

check "T exits 1" test "$(code_of "$sim" --headless --keys T)" = 1
check "terminate message" grep -q "System Korvane terminated by a user!" "$tmp/out"
check "F10 Y exits 0" test "$(code_of "$sim" --headless --keys C,wait:1500,F10,Y)" = 0
check "script used up exits 0" test "$(code_of "$sim" --headless --keys C,wait:1500)" = 0
check "script note" grep -q "key script used up after step 2: wait:1500" "$tmp/err"
check "dump each" test "$("$sim" --headless --keys C,wait:1500 --dump-each 2>/dev/null | grep -c '^== ')" = 3
"$sim" --headless --keys C,wait:1500 --format cells >"$tmp/cells" 2>/dev/null
check "cells dump: 26 lines" test "$(wc -l <"$tmp/cells")" = 26
check "cells dump: title bar cell" grep -q "^2070 " <(sed -n 2p "$tmp/cells")
check "stdout redirected" test "$(code_of "$sim" --headless --keys T --stdout "$tmp/so.txt")" = 1
check "stdout file" grep -q "SYSTEM KORVANE, version 0.9.8e" "$tmp/so.txt"

# The terminal mode, as a person would use it, in tmux.
if command -v tmux >/dev/null; then
  t="tmux -L korvane-cli-$$" # a server of its own: runs in parallel do not meet
  wait_for() { # text, seconds
    for _ in $(seq 1 $((${2:-5} * 10))); do
      $t capture-pane -p -t k 2>/dev/null | grep -q -- "$1" && return 0
      sleep 0.1
    done
    return 1
  }
  $t new-session -d -s k -x 100 -y 30 "TERM=xterm-256color $sim; echo exit=\$?; stty -a | grep -o -- '-*echo ' | head -1; sleep 30"
  check "terminal: warning shown" wait_for "Press <C> to continue"
  $t send-keys -t k c
  check "terminal: frame shown" wait_for "Options"
  check "terminal: hardware page" wait_for "\[Hardware\]"
  $t send-keys -t k Down
  check "terminal: Down selects Software" wait_for "\[Software\]"
  $t send-keys -t k F10
  check "terminal: quit prompt" wait_for "Do you really want to quit"
  $t send-keys -t k y
  check "terminal: exit code 0" wait_for "exit=0"
  check "terminal: echo restored" wait_for "^echo"
  $t kill-session -t k

  $t new-session -d -s k -x 100 -y 30 "TERM=xterm-256color $sim; echo exit=\$?; stty -a | grep -o -- '-*echo ' | head -1; sleep 30"
  wait_for "Press <C> to continue"
  $t send-keys -t k C-c
  check "terminal: Ctrl-C ends with 130" wait_for "exit=130"
  check "terminal: Ctrl-C restores echo" wait_for "^echo"
  $t kill-session -t k

  # SIGTERM and SIGHUP end the terminal mode with 128 + the signal and give
  # the terminal back.
  for sig in TERM:143 HUP:129; do
    $t new-session -d -s k -x 100 -y 30 "TERM=xterm-256color sh -c 'echo \$\$ >$tmp/pid; exec $sim'; echo exit=\$?; stty -a | grep -o -- '-*echo ' | head -1; sleep 30"
    wait_for "Press <C> to continue"
    kill -"${sig%:*}" "$(cat "$tmp/pid")"
    check "terminal: SIG${sig%:*} ends with ${sig#*:}" wait_for "exit=${sig#*:}"
    check "terminal: SIG${sig%:*} restores echo" wait_for "^echo"
    $t kill-session -t k
  done

  $t new-session -d -s k -x 70 -y 20 "TERM=xterm-256color $sim; echo exit=\$?; sleep 30"
  check "terminal: too small refused" wait_for "it needs at least 80x25"
  check "terminal: too small is 2" wait_for "exit=2"
  $t kill-session -t k
else
  echo "FAIL: tmux is missing"
  failures=$((failures + 1))
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
