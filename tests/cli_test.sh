#!/usr/bin/env bash
# The front-end's command line: options, profiles, exit codes, headless
# runs, and the terminal mode in tmux.
set -uo pipefail
sim="$(realpath "$1")"
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp=$(mktemp -d)
# A tmux server of its own: runs side by side must not share one.
sock="korvane-cli-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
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
check "--version text" grep -qE "^korvane-sim 0\.9\.8e \(commit [0-9a-z.-]+\)$" "$tmp/out"
check "--list-profiles" test "$(code_of "$sim" --list-profiles)" = 0
check "default listed" grep -q "^  default  " "$tmp/out"
check "--list-profiles: descriptions in one column" \
  test "$(awk 'match($0, /^  [^ ]+ +[* ] /) { print RLENGTH }' "$tmp/out" | sort -u | wc -l)" = 1
# Grouped under the group titles, in this order; a machine below a 386
# marked with a star that the last line explains.
check "--list-profiles: the groups in order" \
  test "$(grep -v '^ ' "$tmp/out" | grep -v '^$' | head -3 | tr '\n' '|')" = \
  "Historic PCs:|Emulator set-ups:|Test scenarios:|"
check "--list-profiles: PCjr historic and marked" \
  awk '/^[A-Z]/ { g = $0 } /^  ibm-pcjr +\* / && g == "Historic PCs:" { ok = 1 } END { exit !ok }' "$tmp/out"
check "--list-profiles: dosbox an emulator's, not marked" \
  awk '/^[A-Z]/ { g = $0 } /^  dosbox +  / && g == "Emulator set-ups:" { ok = 1 } END { exit !ok }' "$tmp/out"
check "--list-profiles: the star explained" \
  test "$(tail -1 "$tmp/out")" = "* KORVANE.COM needs a 386; korvane-sim shows what its pages read on these machines."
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
mkdir "$tmp/dir.toml"
check "directory as profile is 2" test "$(code_of "$sim" --profile "$tmp/dir.toml" --headless)" = 2
check "directory message" grep -q "dir.toml: is a directory, not a profile file" "$tmp/err"
check "directory given by path is 2" test "$(code_of "$sim" --profile "$tmp/" --headless)" = 2
check "no such built-in is 2" test "$(code_of "$sim" --profile nosuch --headless)" = 2
check "neither a file nor a built-in: one line" test "$(wc -l <"$tmp/err")" = 1
check "neither a file nor a built-in: says both" grep -q "nosuch: neither a file nor a built-in profile" "$tmp/err"
# A name without a slash that is a loop of links or a link to nothing is
# a file the loader says why it cannot read.
mkdir -p "$tmp/links" && ln -s loop-b "$tmp/links/loop-a" && ln -s loop-a "$tmp/links/loop-b" && ln -s nothing "$tmp/links/dangling"
check "loop of links is 2" test "$(cd "$tmp/links" && code_of "$sim" --profile loop-a --headless)" = 2
check "loop of links: says so" grep -q "^korvane-sim: loop-a: a loop of symbolic links$" "$tmp/err"
check "link to nothing is 2" test "$(cd "$tmp/links" && code_of "$sim" --profile dangling --headless)" = 2
check "link to nothing: says so" grep -q "^korvane-sim: dangling: a symbolic link to no file$" "$tmp/err"

# The first profile of docs/profiles.md loads and shows its three changes.
awk '/^Save this as/ { on = 1; next } /^then run it/ { exit }
  on && /^    / { sub(/^    /, ""); print }' "$root/docs/profiles.md" >"$tmp/my-486.toml"
check "first profile: exit 0" test "$(code_of "$sim" --profile "$tmp/my-486.toml" --headless --dump-each --keys C,wait:1500,Down,F10,Y)" = 0
for shown in "Date: 06/01/94" "DOS version: 3.30" "Type: Serial"; do
  check "first profile: $shown" grep -q "$shown" "$tmp/out"
done

# A profile file is known by being a file, whatever its name: a capture
# copied from DOS is MYPC.TOM. Each file has its own BIOS date.
mkdir "$tmp/names"
for name in MYPC.TOM mypc My.TOML; do
  printf 'inherit = "default"\n[bios]\ndate = "01/%02d/97"\n' "${#name}" >"$tmp/names/$name"
  (cd "$tmp/names" && code_of "$sim" --profile "$name" --headless --dump-each --keys C,wait:1500,F10,Y >"$tmp/names/code")
  check "profile file $name: exit 0" test "$(cat "$tmp/names/code")" = 0
  check "profile file $name: its BIOS date" grep -q "Date: 01/$(printf %02d "${#name}")/97" "$tmp/out"
done
check "gallery of MYPC.TOM" test "$(cd "$tmp/names" && code_of "$sim" --gallery g --profile MYPC.TOM)" = 0
check "gallery of MYPC.TOM: pictures named MYPC" test -f "$tmp/names/g/MYPC-hardware.png"
check "gallery of nosuch is 2" test "$(code_of "$sim" --gallery "$tmp/g2" --profile nosuch)" = 2
check "gallery of nosuch: says both" grep -q "neither a file nor a built-in profile" "$tmp/err"

# --stdout FILE that cannot take the output is refused before the run,
# as --output is.
mkdir "$tmp/so-dir"
for bad in "$tmp/none/so.txt" "$tmp/so-dir" /dev/full ""; do
  check "--stdout '$bad' is 2" test "$(code_of "$sim" --headless --keys T --stdout "$bad")" = 2
  check "--stdout '$bad': one line" test "$(wc -l <"$tmp/err")" = 1
  check "--stdout '$bad': before the run" test ! -s "$tmp/out"
done
check "bad key script is 2" test "$(code_of "$sim" --headless --keys "C,Flap")" = 2

# Hostile options and key scripts: refused with 2, never wrapped or run.
for bad in "--idle-ms -1" "--idle-ms 4294967296" "--press-ms 4294967296" \
  "--press-ms 0" "--settle-ms +5" "--press-ms 1e3" "--limit-ms 0" \
  "--keys C,hold:C:0" "--keys C,wait:-1" "--keys C,wait:99999999999999999999" \
  "--keys C,hold:Down:5000 --limit-ms 3000"; do
  case $bad in --keys*) args=$bad ;; *) args="--keys T $bad" ;; esac
  # shellcheck disable=SC2086
  check "refused: $bad" test "$(code_of "$sim" --headless $args)" = 2
  check "refused for its value: $bad" test "$(grep -c "given twice" "$tmp/err")" = 0
done
# An option given twice, or one the run would ignore, is refused in one
# line; none of them runs.
while IFS='|' read -r args message; do
  args=${args//TMP/$tmp}
  # shellcheck disable=SC2086
  check "refused: $args" test "$(code_of "$sim" $args)" = 2
  check "refused in one line: $args" test "$(wc -l <"$tmp/err")" = 1
  check "refused, saying why: $args" grep -qF -- "$message" "$tmp/err"
done <<'EOF'
--headless --keys C,F10,Y --keys T|--keys given twice
--profile default --profile dosbox --headless --keys T|--profile given twice
--headless --headless --keys T|--headless given twice
--gallery TMP/g --headless --keys T|--gallery does not take --headless
--gallery TMP/g --limit-ms 5|--gallery does not take --limit-ms
--report --keys T|--report does not take --keys
--report --stdout TMP/out.txt|--report does not take --stdout
--pages hardware|--pages needs --report
--report --pages nosuch|--pages: 'nosuch' is no page
--headless --keys T --format bbcode|--format bbcode needs --report
--dump-each|--dump-each needs --headless
--limit-ms 5|--limit-ms needs --headless
--format cells|--format needs --headless
--headless --keys T --output|--output needs a value
EOF
check "empty --output is 2" test "$(code_of "$sim" --headless --keys T --output "")" = 2
check "empty --output message" grep -qF -- "--output needs a file name" "$tmp/err"
check "time limit is 3" test "$(code_of "$sim" --headless --keys C,wait:3000 --limit-ms 3500 --idle-ms 100000)" = 3
check "time limit note" grep -q "run stopped: virtual time limit reached" "$tmp/err"
# A profile may not answer the program's exit: refused, not a hang.
printf '[[answer]]\nint = 0x21\nah = 0x4C\n' >"$tmp/exit.toml"
check "answer to the exit is 2" test "$(code_of timeout 20 "$sim" --profile "$tmp/exit.toml" --headless --keys C,wait:1500,F10,Y)" = 2
check "answer to the exit message" grep -q "exit.toml:2: key 'answer\[0\].int': an answer must not match INT 21h AH=4Ch" "$tmp/err"

check "T exits 1" test "$(code_of "$sim" --headless --keys T)" = 1
check "terminate message" grep -q "System Korvane terminated by a user!" "$tmp/out"
check "F10 Y exits 0" test "$(code_of "$sim" --headless --keys C,wait:1500,F10,Y)" = 0
check "script used up exits 4" test "$(code_of "$sim" --headless --keys C,wait:1500)" = 4
check "script note" grep -q "key script used up after step 2: wait:1500" "$tmp/err"
check "--help names the exit codes" sh -c "'$sim' --help | grep -q '4 when the key script runs out'"
# The quit prompt left unanswered is no quit.
check "F10 without Y exits 4" test "$(code_of "$sim" --headless --keys C,wait:1500,F10)" = 4
# A picture is what a picture run is for: a script that ends on the screen
# to picture ends with 0, quietly; one that meant to quit and did not, 4.
check "picture run exits 0" test "$(code_of "$sim" --headless --keys C,wait:1500,F10 --format png --output "$tmp/p.png")" = 0
check "picture run: quiet" test ! -s "$tmp/err"
# An HTML picture's title names the machine and the page it shows.
for case in "ibm-ps2-80|C,wait:1500,Down|Software" "default|wait:100|start-up" \
  "default|T|end" "$tmp/names/MYPC.TOM|C,wait:1500,F10|Quit"; do
  IFS='|' read -r prof keys page <<<"$case"
  "$sim" --headless --profile "$prof" --keys "$keys" --format html --output "$tmp/t.html" 2>/dev/null
  name=$(basename "${prof%.*}")
  check "html title: $name, $page" grep -q "<title>System Korvane on $name: $page</title>" "$tmp/t.html"
done
check "picture run whose quit was not taken exits 4" test "$(code_of "$sim" --headless --keys C,wait:1500,Y --format html --output "$tmp/p.html")" = 4
check "dump each" test "$("$sim" --headless --keys C,wait:1500 --dump-each 2>/dev/null | grep -c '^== ')" = 3
"$sim" --headless --keys C,wait:1500 --format cells >"$tmp/cells" 2>/dev/null
check "cells dump: 26 lines" test "$(wc -l <"$tmp/cells")" = 26
check "cells dump: title bar cell" grep -q "^2070 " <(sed -n 2p "$tmp/cells")
check "stdout redirected" test "$(code_of "$sim" --headless --keys T --stdout "$tmp/so.txt")" = 1
check "stdout file" grep -q "SYSTEM KORVANE, version 0.9.8e" "$tmp/so.txt"

# The terminal mode, as a person would use it, in tmux.
if command -v tmux >/dev/null; then
  t="tmux -L $sock"
  # A session that outlives the others keeps one server running: a session
  # started while the server of the one before shuts down can fail.
  $t new-session -d -s keep "sleep 600"
  wait_for() { # text, seconds
    for _ in $(seq 1 $((${2:-5} * 10))); do
      $t capture-pane -p -t k 2>/dev/null | grep -q -- "$1" && return 0
      sleep 0.1
    done
    return 1
  }
  start_at_hardware() { # the command the terminal runs: started, C pressed
    $t new-session -d -s k -x 100 -y 30 "$1; echo exit=\$?; sleep 30"
    wait_for "Press <C> to continue"
    $t send-keys -t k c
    wait_for "\[Hardware\]"
  }
  quit_from_menu() { # F10, Y and the program's end
    $t send-keys -t k F10
    wait_for "Do you really want to quit"
    $t send-keys -t k y
    wait_for "exit=0"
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
  # The last screen stays in the terminal, above the exit line.
  check "terminal: final screen kept" wait_for "Do you really want to quit"
  check "terminal: exit line" wait_for "System Korvane ended with exit code 0"
  $t kill-session -t k

  $t new-session -d -s k -x 100 -y 30 "TERM=xterm-256color $sim; echo exit=\$?; sleep 30"
  wait_for "Press <C> to continue"
  $t send-keys -t k t
  check "terminal: T exits 1" wait_for "exit=1"
  check "terminal: terminate message kept" wait_for "System Korvane terminated by a user!"
  $t kill-session -t k

  # The keypad's cursor keys in application keypad mode ("\eOr" is
  # keypad 2), also where the terminal's description reads that sequence
  # otherwise (vt100's: "\eOx" is its F10).
  for term in xterm-256color vt100; do
    start_at_hardware "TERM=$term $sim"
    # (a pause between the keys, as a person makes: the menu may miss a
    # key that follows the one before within a few milliseconds)
    $t send-keys -t k KP2
    check "terminal ($term): keypad 2 selects Software" wait_for "\[Software\]"
    sleep 0.3
    $t send-keys -t k KP2
    check "terminal ($term): keypad 2 again selects Memory" wait_for "\[Memory\]"
    sleep 0.3
    $t send-keys -t k KP8
    check "terminal ($term): keypad 8 goes back to Software" wait_for "\[Software\]"
    $t send-keys -t k F10
    check "terminal ($term): F10" wait_for "Do you really want to quit"
    $t send-keys -t k y
    check "terminal ($term): quit" wait_for "exit=0"
    $t kill-session -t k
  done

  # Without colours the selected menu entry is in reverse video.
  start_at_hardware "TERM=xterm-mono $sim"
  $t send-keys -t k Down
  wait_for "\[Software\]"
  check "terminal (mono): selection in reverse video" \
    sh -c "$t capture-pane -e -p -t k | grep -q \"$(printf '\033')\\[7m Software\""
  check "terminal (mono): other entries bold" \
    sh -c "$t capture-pane -e -p -t k | grep -q \"$(printf '\033')\\[1m Memory\""
  $t kill-session -t k

  # Quick taps of one key are a keystroke each; a held key (the terminal's
  # auto-repeat: a pause, then presses at a steady fast rate) moves once,
  # then at the program's pace, and stops when the repeats stop. The Ports
  # page (the sixth entry) waits for Page Down: the taps beyond it do
  # nothing.
  entries=(Hardware Software Memory Video Disk Ports IRQ CMOS Help About Network Quit)
  caption() { $t capture-pane -p -t k | sed -n 2p | grep -o '\[[A-Za-z]*\]' | tail -1 | tr -d '[]'; }
  moves() { # entry name -> its index
    for i in "${!entries[@]}"; do [ "${entries[$i]}" = "$1" ] && echo "$i"; done
  }
  for case in "0.1 5" "0.05 5" "0.1 10" "hold 0.033 12"; do
    # shellcheck disable=SC2086
    set -- $case
    start_at_hardware "TERM=xterm-256color $sim"
    sleep 0.5
    if [ "$1" = hold ]; then
      $t send-keys -t k Down
      sleep 0.5
      shift
    fi
    for _ in $(seq "$2"); do
      $t send-keys -t k Down
      sleep "$1"
    done
    want=$2
    [ "$want" -gt 5 ] && want=5
    # (taps are taken one at a time, at the program's pace)
    [ "${case%% *}" = hold ] || wait_for "\[${entries[$want]}\]" 5
    sleep 1
    got=$(moves "$(caption)")
    if [ "${case%% *}" = hold ]; then
      check "terminal: Down held, 13 presses: one move, then at the program's pace ($got moves)" \
        test "${got:-0}" -ge 2 -a "${got:-0}" -le 8
      sleep 1
      check "terminal: a held key stops with its repeats" test "$(moves "$(caption)")" = "$got"
    else
      check "terminal: $2 taps $1 s apart move $want entries (moved ${got:-?})" test "$got" = "$want"
      [ "$2" -gt 5 ] && check "terminal: the Ports page still waits for Page Down" \
        sh -c "$t capture-pane -p -t k | grep -q 'Press <Page Down> to continue.'"
    fi
    $t kill-session -t k
  done

  # Keys typed while the terminal is too small are dropped, and it says so.
  start_at_hardware "TERM=xterm-256color $sim"
  $t resize-window -t k -x 70 -y 20
  check "terminal: too small said" wait_for "Keys are ignored until it is large enough"
  $t send-keys -t k Down F10 y
  check "terminal: ignored keys counted" wait_for "Keys ignored: 3"
  $t resize-window -t k -x 100 -y 30
  check "terminal: still on Hardware" wait_for "\[Hardware\]"
  sleep 0.5
  check "terminal: no quit prompt" sh -c "! $t capture-pane -p -t k | grep -q 'Do you really want'"
  $t send-keys -t k Down
  check "terminal: keys reach the program again" wait_for "\[Software\]"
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

  # The README's own command for a capture, word for word, from a folder
  # laid out as the project's root, with the file named and its lines
  # ended as on DOS.
  readme_cmd=$(awk '/with the file copied over:/ { on = 1; next }
    on && /^    [^ ]/ { sub(/^    /, ""); print; exit }' "$root/README.md")
  check "README: the capture command found" test "$readme_cmd" = "build/korvane-sim --profile MACHINE.TOM"
  mkdir -p "$tmp/root/build"
  ln -s "$sim" "$tmp/root/build/korvane-sim"
  printf 'inherit = "default"\r\n[bios]\r\ndate = "07/04/96"\r\n' >"$tmp/root/MACHINE.TOM"
  $t new-session -d -s k -x 100 -y 30 "cd '$tmp/root' && TERM=xterm-256color $readme_cmd; echo exit=\$?; sleep 30"
  wait_for "Press <C> to continue"
  $t send-keys -t k c
  check "README capture command: the captured machine" wait_for "Date: 07/04/96"
  $t send-keys -t k F10
  wait_for "Do you really want to quit"
  $t send-keys -t k y
  check "README capture command: exit 0" wait_for "exit=0"
  $t kill-session -t k

  # Terminals ncurses cannot drive, or that cannot place the cursor: one
  # line of ours and 2, never ncurses' message and 1 (T at the warning).
  for term in "TERM=nosuch" "-u TERM" "TERM=" "TERM=dumb"; do
    $t new-session -d -s k -x 100 -y 30 "env $term $sim 2>$tmp/term-err; echo exit=\$?; sleep 30"
    check "terminal ($term): exit 2" wait_for "exit=2"
    check "terminal ($term): one line of ours" \
      sh -c "test \$(wc -l <$tmp/term-err) = 1 && grep -q '^korvane-sim: ' $tmp/term-err"
    $t kill-session -t k
  done

  # Without a UTF-8 locale the frame keeps its lines: the terminal's
  # line-drawing set (shift-out, then q for a horizontal line).
  start_at_hardware "LANG=C LC_ALL=C TERM=xterm-256color $sim"
  check "terminal (LANG=C): frame in line drawing" \
    sh -c "$t capture-pane -e -p -t k | sed -n 2p | grep -q \"$(printf '\016')lq$(printf '\017')\[Options\]\""
  $t send-keys -t k F10
  wait_for "Do you really want to quit"
  $t send-keys -t k y
  check "terminal (LANG=C): exit 0" wait_for "exit=0"
  check "terminal (LANG=C): final screen in ASCII lines" wait_for " +----------------------------------------------------------------+$"
  $t kill-session -t k

  # The final screen left in the terminal keeps its colours (the panel's
  # blue background), unless NO_COLOR is set.
  for nc in "" "NO_COLOR=1"; do
    start_at_hardware "env -u COLORTERM $nc TERM=xterm-256color $sim"
    quit_from_menu
    if [ -z "$nc" ]; then
      check "terminal: final screen in colour" sh -c "$t capture-pane -e -p -t k | grep -q '48;5;19m'"
    else
      check "terminal (NO_COLOR): final screen plain" sh -c "! $t capture-pane -e -p -t k | grep -q '$(printf '\033')\\['"
    fi
    $t kill-session -t k
  done
  # On a monochrome machine (mode 7) it shows as the adapter does: green
  # text on black, the bars in reverse (black on green), no blue.
  start_at_hardware "env -u COLORTERM TERM=xterm-256color $sim --profile clone-xt-mda"
  quit_from_menu
  $t capture-pane -e -p -t k >"$tmp/mono-final"
  check "terminal: monochrome final screen in green" grep -q '38;5;34m' "$tmp/mono-final"
  check "terminal: monochrome final screen's bars reversed" grep -q '38;5;16m.\[48;5;34m' "$tmp/mono-final"
  check "terminal: monochrome final screen has no blue" sh -c "! grep -q '48;5;19m' '$tmp/mono-final'"
  $t kill-session -t k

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
