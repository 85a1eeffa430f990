#!/usr/bin/env bash
# The window at 150 % scaling and its smallest size: a prefix set to 144 DPI opens the window
# at 1.5 times its size, and at 1040 x 700 DIPs the Settings panel, taller than that, scrolls
# with the wheel under the pointer and is clicked where it now shows. Home, Settings and a
# step screen are read back; the small axis labels are left to the native panel tables.
: "${E2E_WORK:=$(mktemp -d)}"
export WINEPREFIX="$E2E_WORK/prefix"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=scripts/common.sh
source "$E2E_DIR/../../scripts/common.sh"

title='Veltrane  [|]  Orvandel'

for tool in Xvfb xdotool import tesseract; do
  if ! command -v "$tool" >/dev/null; then
    fail "$tool is installed (scripts/setup.sh)"
    e2e_done
  fi
done

start_xvfb 150 170 2400x1600x24
trap 'wineserver -k 2>/dev/null; kill "$xvfb_pid" 2>/dev/null' EXIT
make_wine_prefix "$WINEPREFIX" || {
  fail "the Wine prefix is made"
  e2e_done
}
# 150 %, and a user who has answered the first-start questions: the window opens on Home.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
for name in SetupComplete StartupAsked MaintainAsked; do
  wine reg add 'HKCU\Software\Veltrane\Monitor' /v "$name" /t REG_DWORD /d 1 /f >/dev/null 2>&1
done

(wine "$VELTRANE_EXE" </dev/null >"$E2E_WORK/gui.out" 2>&1 &)
window=""
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  fail "the window opens" "$(tail -n 5 "$E2E_WORK/gui.out")"
  e2e_done
fi
size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
expect_eq "its client area is 1340 x 880 DIPs at 144 DPI" "2010x1320" "$size"
xdotool windowsize --sync "$window" 1560 1050
sleep 1
size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
expect_eq "and 1040 x 700 DIPs once made smallest" "1560x1050" "$size"

# read_screen: the window's words now, one per line with its box, enlarged for the
# recogniser (so every box is twice the window's pixels).
read_screen() {
  import -window "$window" "$E2E_WORK/read.png"
  convert "$E2E_WORK/read.png" -resize 200% -colorspace Gray -negate "$E2E_WORK/read-big.png"
  tesseract "$E2E_WORK/read-big.png" - tsv 2>/dev/null | awk -F '\t' '$12 != "" && $11 > 0'
}
# words: the words of the last read, in reading order.
words() { awk -F '\t' '{ printf "%s ", $12 }' <<<"$screen"; }
# wait_for_words PATTERN: up to 20 s until the window reads PATTERN; the screen stays read.
wait_for_words() {
  for _ in $(seq 10); do
    screen=$(read_screen)
    if [[ "$(words)" =~ $1 ]]; then
      sleep 1 # a page found while it slides in: let it land
      screen=$(read_screen)
      return 0
    fi
    sleep 1
  done
  return 1
}
# place_of WORD: "X Y" in window pixels of the first word WORD in the last read, or nothing.
place_of() {
  awk -F '\t' -v w="$1" '$12 == w { print int(($7 + $9 / 2) / 2), int(($8 + $10 / 2) / 2); exit }' \
    <<<"$screen"
}
# click_word WORD: a click on it, as a user makes it; 1 when it is not on the screen.
click_word() {
  local at
  at=$(place_of "$1")
  [ -n "$at" ] || return 1
  # shellcheck disable=SC2086  # "X Y"
  xdotool mousemove --window "$window" $at click 1
  sleep 0.5
}
monitor_value() {
  reg_dword 'HKCU\Software\Veltrane\Monitor' "$1"
}

echo "Home"
wait_for_words 'Live settings'
expect_match "Home reads its tools and lists" 'Tools .*Live settings|Live settings .*Tools' "$(words)"
import -window "$window" "$E2E_WORK/home.png"

echo "Settings"
click_word Settings
if wait_for_words 'Timers'; then pass "Home's Settings opens the panel"; else fail "Home's Settings opens the panel" "$(words)"; fi
import -window "$window" "$E2E_WORK/settings-top.png"
expect_eq "the last step's box is below the panel at first" "" "$(place_of Storage)"
# Three notches toward the user, the pointer over the panel.
xdotool mousemove --window "$window" 900 500 click 5 click 5 click 5
sleep 1
screen=$(read_screen)
import -window "$window" "$E2E_WORK/settings-end.png"
expect_match "the wheel brings it into view" 'Storage' "$(words)"
click_word Storage
expect_eq "and a click on it where it now shows clears it" 0 "$(monitor_value Want_storage)"
xdotool key Escape
sleep 1

echo "a step screen"
wait_for_words 'Tools'
click_word Memory
if wait_for_words 'Pagefile and memory compression'; then
  pass "Memory's question reads at 150 %"
else
  fail "Memory's question reads at 150 %" "$(words)"
fi
import -window "$window" "$E2E_WORK/memory.png"

e2e_done
