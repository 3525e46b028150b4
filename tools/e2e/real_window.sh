#!/usr/bin/env bash
# The whole program in a real X window: vornali runs under Xvfb with SDL's x11 video driver in
# a run folder of its own (data/, disks/df0.adf with the demonstration disk, and a kick.rom
# that the memory set-up refuses, so that the built-in boot ROM starts the disk). The script
# works the start-up menu with the desktop pad keys through xdotool, starts the machine,
# sends keys to the demonstration, opens the menu again and leaves the program through its
# Exit row. Every step is checked on screenshots of the window by their properties
# (picture_check.py); the screenshots stay in OUT_DIR as PNG files.
#
#   real_window.sh VORNALI DATA_DIR DISK OUT_DIR
#
# Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when Xvfb, xdotool,
# ImageMagick's import and convert or python3 are missing.
set -u

if [ $# -ne 4 ]; then
  echo "usage: $0 VORNALI DATA_DIR DISK OUT_DIR" >&2
  exit 2
fi
program=$1
data_dir=$2
disk=$3
out=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check() { python3 "$here/picture_check.py" "$@"; }

for tool in Xvfb xdotool import convert python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

# The window: the program's screen is 384 x 216; the machine shows its 320 columns at the left.
window_size=384x216
machine_area=0,0,320,216
# The options menu draws its rows on an 8-pixel text grid; a highlighted row has a box in the
# highlight colour from 2 pixels above its text row to 10 below. Rows by text row: the first
# row (Select Disk) 4, Run 22, Exit 25; the box lies within x 40 to 300.
row_band() { echo "40,$((8 * $1 - 2)),260,12"; }
first_row=$(row_band 4)
run_row=$(row_band 22)
exit_row=$(row_band 25)
# The demonstration's status line (key, balls, music) along the bottom of its picture.
status_line=0,186,320,14

fail() {
  echo "FAILED: $*" >&2
  if [ -s "$out/vornali.log" ]; then
    echo "--- program output" >&2
    cat "$out/vornali.log" >&2
  fi
  exit 1
}

# The highlight colour of the menus, from the colours file the program reads.
inv=$(sed -n 's/^menu_inv_color=0x\([0-9A-Fa-f]*\),0x\([0-9A-Fa-f]*\),0x\([0-9A-Fa-f]*\)$/\1 \2 \3/p' \
  "$data_dir/colors.txt" | head -1)
[ -n "$inv" ] || fail "no menu_inv_color line in $data_dir/colors.txt"
read -r r g b <<<"$inv"
highlight=$((16#$r)),$((16#$g)),$((16#$b))
[ -f "$disk" ] || fail "no demonstration disk at $disk"
[ -x "$program" ] || fail "no program at $program"

rm -rf "$out"
mkdir -p "$out/run/disks" || fail "cannot make $out"
ln -s "$(cd "$data_dir" && pwd)" "$out/run/data"
cp "$disk" "$out/run/disks/df0.adf"
: >"$out/run/kick.rom"

xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A display number of Xvfb's own choosing, so that runs side by side do not meet.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$out/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$out/xvfb.log")"
  sleep 0.1
done
[ -s "$out/display" ] || fail "Xvfb gave no display number"
export DISPLAY=:$(head -1 "$out/display")

(cd "$out/run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program") >"$out/vornali.log" 2>&1 &
program_pid=$!

alive() { kill -0 "$program_pid" 2>/dev/null; }

window=
for _ in $(seq 200); do
  alive || fail "the program ended before its window opened"
  window=$(xdotool search --onlyvisible --class vornali 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window of class vornali"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

# shot NAME: a screenshot of the window as NAME.ppm (for the checker) and NAME.png (to look at).
shot() {
  alive || fail "the program ended unexpectedly"
  import -window "$window" -depth 8 "ppm:$out/$1.ppm" 2>>"$out/import.log" || fail "screenshot $1 failed"
  convert "$out/$1.ppm" "$out/$1.png" 2>>"$out/import.log"
}

# until_shot NAME TRIES CHECK-ARGS...: screenshots 0.1 s apart until one passes the expect
# check; that one is kept as NAME.
until_shot() {
  local name=$1 tries=$2
  shift 2
  for _ in $(seq "$tries"); do
    shot "$name"
    check expect "$out/$name.ppm" "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  check expect "$out/$name.ppm" "$@"
  return 1
}

key() {
  xdotool key "$1" || fail "xdotool key $1"
  sleep 0.15
}

echo "== start-up menu"
# The splash takes some seconds; then the menu comes with its cursor on the first row.
until_shot menu 400 --size $window_size --region "$first_row" --colour "$highlight:40" ||
  fail "the options menu did not come up with its cursor on the first row"
check expect "$out/menu.ppm" --min-colours 8 --max-share 0.8 || fail "the menu picture is nearly blank"
check describe "$out/menu.ppm"

echo "== cursor down to Run"
for _ in 1 2 3 4 5 6 7; do key Down; done
until_shot menu_run 50 --region "$run_row" --colour "$highlight:40" ||
  fail "the cursor did not reach the Run row"
check expect "$out/menu_run.ppm" --region "$first_row" --no-colour "$highlight" ||
  fail "the first row is still highlighted after the cursor moved"
check changed "$out/menu.ppm" "$out/menu_run.ppm" --min-pixels 100 >/dev/null ||
  fail "the menu picture did not change when the cursor moved"

echo "== run the machine (Cross on Run)"
key End
# The machine's picture: many colours in its 320 columns and no menu highlight there.
until_shot demo_a 100 --region "$machine_area" --min-colours 24 --max-share 0.5 --no-colour "$highlight" ||
  fail "the demonstration did not appear"
sleep 0.5
shot demo_b
check expect "$out/demo_b.ppm" --size $window_size --region "$machine_area" --min-colours 24 --max-share 0.5 ||
  fail "the second picture of the demonstration is not as expected"
check changed "$out/demo_a.ppm" "$out/demo_b.ppm" --region "$machine_area" --min-pixels 100 ||
  fail "the demonstration's picture is not moving"
check describe "$out/demo_a.ppm" "$out/demo_b.ppm"

echo "== keys to the emulated keyboard (Space: music off, 4: four balls)"
# The status line's text grows: "KEY --" shows the key's code, "MUSIC ON" becomes "MUSIC OFF".
# Sprites may pass over the line, so of a few pictures the one with the most text counts.
text_pixels() {
  local best=0 n
  for i in 1 2 3; do
    shot "$1_$i"
    n=$(check bright-count "$out/$1_$i.ppm" --region "$status_line") || fail "status line of $1_$i"
    [ "$n" -gt "$best" ] && best=$n
    sleep 0.2
  done
  echo "$best"
}
before=$(text_pixels status_before) || exit 1
key space
key 4
sleep 1
after=$(text_pixels status_after) || exit 1
echo "status line text pixels: $before before the keys, $after after"
[ "$after" -ge $((before + 10)) ] || fail "the status line did not show the keys (text pixels $before, then $after)"

echo "== the menu again (Select), then Exit"
key F12
# The cursor is still on Run, where the menu was left.
until_shot menu_again 100 --region "$run_row" --colour "$highlight:40" ||
  fail "Select did not open the options menu"
key Down
until_shot menu_exit 50 --region "$exit_row" --colour "$highlight:40" ||
  fail "the cursor did not reach the Exit row"
key End
for _ in $(seq 100); do
  alive || break
  sleep 0.1
done
alive && fail "the program did not end after Exit"
wait "$program_pid"
status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"

echo "all checks passed; screenshots in $out"
