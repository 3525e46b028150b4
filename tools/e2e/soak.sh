#!/usr/bin/env bash
# The long run: headless-run drives the demonstration disk for FRAMES frames (default
# 100,000, about 33 minutes of emulated time), drawing every frame. Best run on the
# AddressSanitizer + UndefinedBehaviorSanitizer build, where any fault ends the run.
#
#   soak.sh HEADLESS_RUN DISK OUT_DIR [FRAMES]
#
# It checks that
#   - headless-run ends with status 0, ran every frame and the processor did not halt (a
#     sanitizer report makes the status non-zero);
#   - the resident memory does not grow: the script samples the process's VmRSS from /proc
#     while it runs; the highest sample of the last quarter of the run may exceed the sample
#     taken a quarter of the way in (past the start-up, the boot and the first pictures) by
#     at most SOAK_RSS_SLACK_KB (default 1024);
#   - the picture still changes at the end: of the 20 pictures written through the run
#     (every FRAMES/20 frames, kept in OUT_DIR), the last three differ from one another and
#     are not blank.
# Exit status 0 when all hold, 1 otherwise.
set -u

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 HEADLESS_RUN DISK OUT_DIR [FRAMES]" >&2
  exit 2
fi
headless=$1
disk=$2
out=$3
frames=${4:-100000}
slack_kb=${SOAK_RSS_SLACK_KB:-1024}
pictures=100
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check() { python3 "$here/picture_check.py" "$@"; }

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[ -x "$headless" ] || fail "no headless-run at $headless"
[ -f "$disk" ] || fail "no disk image at $disk"
[ "$frames" -ge $((pictures * 10)) ] 2>/dev/null || fail "FRAMES must be a number of at least $((pictures * 10))"
every=$((frames / pictures))

rm -rf "$out"
mkdir -p "$out" || fail "cannot make $out"

# Freed blocks wait in the sanitizer's quarantine before they are reused, which shows as
# resident memory; a small quarantine keeps that apart from real growth (memory that is
# never freed grows the same either way, and the leak check at the end still runs).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:quarantine_size_mb=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== $frames frames of the demonstration, a picture every $every frames"
start=$(date +%s)
"$headless" --df0 "$disk" --frames "$frames" --every "$every" --picture "$out/frame.png" \
  >"$out/report.txt" 2>"$out/stderr.txt" &
pid=$!
# One sample of the resident memory (KB) every twentieth of a second, with the seconds since the start.
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] && echo "$(($(date +%s) - start)) $rss" >>"$out/rss.txt"
  sleep 0.05
done
wait "$pid"
status=$?
cat "$out/report.txt"
[ -s "$out/stderr.txt" ] && cat "$out/stderr.txt" >&2
echo "host time: $(($(date +%s) - start)) s"

[ "$status" -eq 0 ] || fail "headless-run ended with status $status"
grep -q "^frames run: $frames\$" "$out/report.txt" || fail "not every frame was run"
grep -q "^processor halted: no\$" "$out/report.txt" || fail "the processor halted"

samples=$(wc -l <"$out/rss.txt" 2>/dev/null || echo 0)
[ "$samples" -ge 10 ] || fail "only $samples memory samples: the run was too short to judge"
early=$(awk -v n="$samples" 'NR == int(n / 4) + 1 { print $2 }' "$out/rss.txt")
late=$(awk -v n="$samples" 'NR > n - int(n / 4) && $2 > max { max = $2 } END { print max + 0 }' "$out/rss.txt")
echo "resident memory: $early KB a quarter of the way in, at most $late KB in the last quarter ($samples samples)"
[ "$late" -le $((early + slack_kb)) ] || fail "resident memory grew by $((late - early)) KB"

mapfile -t late_pictures < <(ls "$out"/frame-*.png 2>/dev/null | sort | tail -3)
[ "${#late_pictures[@]}" -eq 3 ] || fail "fewer than three pictures written"
check describe "${late_pictures[@]}"
for p in "${late_pictures[@]}"; do
  check expect "$p" --min-colours 16 --max-share 0.6 || fail "$p is nearly blank"
done
check changed "${late_pictures[0]}" "${late_pictures[1]}" --min-pixels 100 >/dev/null &&
  check changed "${late_pictures[1]}" "${late_pictures[2]}" --min-pixels 100 >/dev/null ||
  fail "the picture stopped changing at the end"

echo "soak passed: $frames frames, no fault, no memory growth, the picture still moving"
