#!/usr/bin/env bash
# A quit signal to the program in a real X window: vornali runs under Xvfb with SDL's x11
# video driver in a run folder of its own (data/, the demonstration disk, a kick.rom that
# the memory set-up refuses), is started from its start-up menu with L (F9), and gets
# SIGTERM once its machine display is open (the window takes the caption "VORNALI" then).
# It must leave in order with status 0 and nothing on its error stream from a sanitizer
# (the sanitizer build carries the suppression of the X library's own leak).
#
#   quit_window.sh VORNALI DATA_DIR DISK OUT_DIR
#
# Exit status 0 when it does, 1 when not, 77 (skipped) when Xvfb or xdotool is missing.
set -u

if [ $# -ne 4 ]; then
  echo "usage: $0 VORNALI DATA_DIR DISK OUT_DIR" >&2
  exit 2
fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data_dir=$2
disk=$3
out=$4
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

die() {
  echo "FAILED: $*" >&2
  [ -s "$out/vornali.log" ] && { echo "--- program output" >&2; cat "$out/vornali.log" >&2; }
  exit 1
}

rm -rf "$out"
mkdir -p "$out/run/disks" || die "cannot make $out"
ln -s "$(cd "$data_dir" && pwd)" "$out/run/data"
cp "$disk" "$out/run/disks/df0.adf" || die "no disk at $disk"
: >"$out/run/kick.rom"

server=
vornali=
finish() {
  [ -n "$vornali" ] && kill -KILL "$vornali" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || die "Xvfb gave no display number: $(cat "$out/xvfb.log")"
export DISPLAY=:$(head -1 "$out/display")

(cd "$out/run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program") >"$out/vornali.log" 2>&1 &
vornali=$!

# The key waits in the window's queue until the menu reads it, after the splash.
pressed=
for _ in $(seq 600); do
  kill -0 "$vornali" 2>/dev/null || die "the program ended before it ran the machine"
  if [ -z "$pressed" ]; then
    window=$(xdotool search --onlyvisible --class vornali 2>/dev/null | head -1)
    if [ -n "$window" ] && xdotool windowfocus --sync "$window" && xdotool key F9; then pressed=yes; fi
  elif xdotool search --name '^VORNALI$' >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done
xdotool search --name '^VORNALI$' >/dev/null 2>&1 || die "the machine display did not open"
sleep 1

kill -TERM "$vornali"
for _ in $(seq 300); do kill -0 "$vornali" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vornali" 2>/dev/null && die "the program did not leave within 30 s of SIGTERM"
wait "$vornali"
status=$?
vornali=
[ "$status" -eq 0 ] || die "the program ended with status $status"
grep -q Sanitizer "$out/vornali.log" && die "a sanitizer spoke"
echo "left in order after SIGTERM"
exit 0
