#!/usr/bin/env bash
# The whole program in a real X window: vornali runs under Xvfb with SDL's x11 video driver in
# a run folder of its own (data/, disks/df0.adf with the demonstration disk, and a kick.rom
# that the memory set-up refuses, so that the built-in boot ROM starts the disk). The script
# works the start-up menu with the desktop pad keys through xdotool, starts the machine,
# sends keys to the demonstration, opens the menu again and runs the machine on, then opens
# it once more and leaves the program through its Exit row. Every step is checked on
# screenshots of the window by their properties (picture_check.py): the program's 384 x 216
# screen shown stretched in a 960 x 544 window, the demonstration filling it, no trace of a
# menu left once the machine has the screen back, and the on-screen keyboard over the
# bottom of the picture all the while the machine runs. The screenshots stay in OUT_DIR as
# PNG files.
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

# The program's screen is 384 x 216, shown stretched in a window of 960 x 544; the machine
# shows its 320 columns at the left of the screen, and the on-screen keyboard (data/vkbd.bmp)
# lies at (20, 216 - 40) over the bottom of the machine's picture.
screen_w=384
screen_h=216
window_w=960
window_h=544
window_size=${window_w}x$window_h
keyboard_x=20
keyboard_y=$((screen_h - 40))
# The window column (or row) of the first that shows screen column (or row) $1.
window_x() { echo $((($1 * window_w + screen_w - 1) / screen_w)); }
window_y() { echo $((($1 * window_h + screen_h - 1) / screen_h)); }
# area X Y W H: the window region that shows that region of the screen.
area() {
  local x0 y0 x1 y1
  x0=$(window_x "$1") y0=$(window_y "$2") x1=$(window_x $(($1 + $3))) y1=$(window_y $(($2 + $4)))
  echo "$x0,$y0,$((x1 - x0)),$((y1 - y0))"
}
# The options menu draws its rows on an 8-pixel text grid; a highlighted row has a box in the
# highlight colour from 2 pixels above its text row to 10 below. Rows by text row: the first
# row (Select Disk) 4, Run 22, Exit 25; the box lies within x 40 to 300.
row_band() { area 40 $((8 * $1 - 2)) 260 12; }
first_row=$(row_band 4)
run_row=$(row_band 22)
exit_row=$(row_band 25)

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
keyboard=$data_dir/vkbd.bmp
read -r keyboard_w keyboard_h < <(check describe "$keyboard" |
  sed -n 's/.*: \([0-9]*\)x\([0-9]*\),.*/\1 \2/p')
[ -n "${keyboard_h:-}" ] || fail "cannot read the keyboard picture $keyboard"
[ -x "$program" ] || fail "no program at $program"
# The machine's picture above the keyboard, its right-most columns and its last rows there;
# the columns right of the machine's 320, above the keyboard and beside it.
machine_area=$(area 0 0 320 "$keyboard_y")
machine_right=$(area 300 0 20 "$keyboard_y")
machine_bottom=$(area 0 $((keyboard_y - 24)) 320 24)
right_strip=$(area 320 0 $((screen_w - 320)) "$keyboard_y")
beside_keyboard=$(area $((keyboard_x + keyboard_w)) "$keyboard_y" $((screen_w - keyboard_x - keyboard_w)) "$keyboard_h")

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
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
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
until_shot demo_a 100 --size $window_size --region "$machine_area" --min-colours 24 --max-share 0.5 \
  --no-colour "$highlight" || fail "the demonstration did not appear"
sleep 0.5
shot demo_b
check expect "$out/demo_b.ppm" --region "$machine_area" --min-colours 24 --max-share 0.5 ||
  fail "the second picture of the demonstration is not as expected"
check changed "$out/demo_a.ppm" "$out/demo_b.ppm" --region "$machine_area" --min-pixels 100 ||
  fail "the demonstration's picture is not moving"
check describe "$out/demo_a.ppm" "$out/demo_b.ppm"

# keyboard_over NAME: the keyboard picture is over the bottom of the machine's picture.
keyboard_over() {
  check shows "$out/$1.ppm" "$keyboard" --screen "${screen_w}x$screen_h" --at "$keyboard_x,$keyboard_y" ||
    fail "the on-screen keyboard is not over the bottom of the picture in $1"
}
# machine_fills NAME: the machine's picture reaches its right edge and the keyboard, and
# everything right of it is black: no menu stays there.
machine_fills() {
  check expect "$out/$1.ppm" --region "$machine_right" --min-colours 8 ||
    fail "the machine's picture does not reach the window's right part in $1"
  check expect "$out/$1.ppm" --region "$machine_bottom" --min-colours 8 ||
    fail "the machine's picture does not reach the bottom of the window in $1"
  check expect "$out/$1.ppm" --region "$right_strip" --only-colour 0,0,0 ||
    fail "the columns right of the machine's picture are not black in $1"
  check expect "$out/$1.ppm" --region "$beside_keyboard" --only-colour 0,0,0 ||
    fail "the columns right of the keyboard are not black in $1"
}
echo "== the picture fills the window, the keyboard over its bottom"
for name in demo_a demo_b; do
  machine_fills $name
  keyboard_over $name
done

echo "== keys to the emulated keyboard (Return: the picture's colours)"
# The demonstration gives its picture the next of four palettes at each Return. The
# keyboard covers its status line, so the key is seen in the picture's colours: few of the
# colours after the key were there before it, while the moving picture alone keeps them.
shot keys_before
check shared-colours "$out/demo_b.ppm" "$out/keys_before.ppm" --region "$machine_area" --min-share 0.8 ||
  fail "the picture's colours changed without a key"
key Return
until_shared() {
  for _ in $(seq 30); do
    shot keys_after
    check shared-colours "$out/keys_before.ppm" "$out/keys_after.ppm" --region "$machine_area" \
      --max-share 0.5 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
until_shared || fail "Return did not change the picture's colours"
keyboard_over keys_after

echo "== the menu again (Select), then Run: the machine has the whole window back"
key F12
# The cursor is still on Run, where the menu was left.
until_shot menu_again 100 --region "$run_row" --colour "$highlight:40" ||
  fail "Select did not open the options menu"
key End
until_shot back_a 100 --region "$machine_area" --min-colours 24 --max-share 0.5 --no-colour "$highlight" ||
  fail "the demonstration did not come back after the menu"
sleep 0.5
shot back_b
check changed "$out/back_a.ppm" "$out/back_b.ppm" --region "$machine_area" --min-pixels 100 ||
  fail "the demonstration's picture is not moving after the menu"
for name in back_a back_b; do
  machine_fills $name
  keyboard_over $name
done

echo "== the menu once more, then Exit"
key F12
until_shot menu_more 100 --region "$run_row" --colour "$highlight:40" ||
  fail "Select did not open the options menu a second time"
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
