#!/usr/bin/env bash
# The window's Adaptive choice: on the selection screen a tune of only the measurement,
# measured at Adaptive, runs to a result. The choice is saved, the run's log shows the first
# pass and the rounds, and tune-history names the winner. Under
# Wine only the 1 ms period can be measured, so the run is short. Runs on an Xvfb display and
# a Wine prefix of its own.
: "${E2E_WORK:=$(mktemp -d)}"
export WINEPREFIX="$E2E_WORK/prefix"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=scripts/common.sh
source "$E2E_DIR/../../scripts/common.sh"

title='Veltrane  [|]  Orvandel'
history="$WINEPREFIX/drive_c/ProgramData/Veltrane/tune-history.csv"

start_window_session 141 160

main_window() { xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1; }
monitor_value() {
  wine reg query 'HKCU\Software\Veltrane\Monitor' /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { printf "%d", $3 }'
}
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.4
}
# shot FILE: the window now, enlarged and inverted for the recogniser as FILE-big.png.
shot() {
  import -window "$window" "$1.png"
  convert "$1.png" -resize 200% -colorspace Gray -negate "$1-big.png"
}
# wait_for_words TEXT: up to 20 s until the window shows TEXT.
wait_for_words() {
  for _ in $(seq 10); do
    shot "$E2E_WORK/read"
    tesseract "$E2E_WORK/read-big.png" - 2>/dev/null | grep -q "$1" && sleep 1 && return 0
    sleep 1
  done
  return 1
}
# answer_box: the next box titled "Veltrane" takes Return, its default button.
answer_box() {
  local box=""
  for _ in $(seq 40); do
    box=$(xdotool search --onlyvisible --name '^Veltrane$' 2>/dev/null | head -n 1)
    [ -n "$box" ] && break
    sleep 0.25
  done
  [ -n "$box" ] || return 1
  xdotool windowactivate --sync "$box" >/dev/null 2>&1 || xdotool windowfocus "$box"
  xdotool key --clearmodifiers Return
}

echo "the selection screen"
(wine "$VELTRANE_EXE" </dev/null >"$E2E_WORK/gui.out" 2>&1 &)
window=""
for _ in $(seq 120); do
  window=$(main_window)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  fail "the window opens" "$(tail -n 5 "$E2E_WORK/gui.out")"
  e2e_done
fi
pass "the window opens"
# The start-up dialog and the maintain question.
answer_box && answer_box
wait_for_words 'Select the steps to run'
# At 1340 x 880: Clear, then the Measure step; its question shows the four choices.
click 847 141
click 300 416
wait_for_words 'How thoroughly'
# The fourth of the choices, after Low, Medium and High.
click 1160 237
if wait_for_words 'where the choice'; then pass "the Adaptive line says where the wakes go"; else fail "the Adaptive line says where the wakes go"; fi
expect_eq "the choice is saved" 3 "$(monitor_value Fidelity)"

echo "Begin"
click 765 382
for _ in $(seq 90); do
  grep -aq 'Timer,' "$history" 2>/dev/null && break
  sleep 1
done
winner=$(grep -a 'Timer,winner' "$history" 2>/dev/null | tail -n 1 | tr -d '\r')
expect_match "tune-history names the winner" 'Timer,winner [0-9.]+ ms +score' "$winner"
expect_eq "only the measurement ran" "" "$(grep -a 'Restore point\|CPU,\|Memory,\|Timer hold' "$history")"
log=$(tr -d '\r' <"$VELTRANE_LOG")
expect_match "the run was adaptive" 'then rounds of \(30 \+ 15\) samples where the choice is still open' "$log"
expect_match "its rounds closed within the budget" 'Adaptive rounds: [0-9]+ round\(s\)' "$log"
expect_match "the merge names the first pass" 'Sweep results, first pass and [0-9]+ adaptive rounds' "$log"

# A tune ends on its review page, with the winner in tune-history.
expect_eq "the window is still there" "$window" "$(main_window)"

e2e_done
