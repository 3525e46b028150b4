#!/usr/bin/env bash
# The benchmarks, each on one host core, with a summary against the targets:
#   - the processor alone (m68k-run on the CPU-bound program bench.s): at least 150 x a
#     7.09 MHz 68000;
#   - the whole machine drawing every frame (headless-run) on the demonstration disk and on
#     the display-heavy program display_bench.s of tools/headless-run: at least 50 x real
#     time, with a peak resident memory under 24 MB.
#
#   bench.sh BUILD_DIR      (a Release build)
#
# BENCH_FRAMES (default 5000) is the length of a machine run; every benchmark runs BENCH_RUNS
# times (default 3) and the summary takes the best speed, since other work on the host only
# ever slows a run down, and the highest peak memory.
#
# Benchmarks measure, they do not judge: the exit status is 0 whenever every run worked,
# whatever the figures; a target that is missed is marked in the summary.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
frames=${BENCH_FRAMES:-5000}
runs=${BENCH_RUNS:-3}

cmake --build "$build" --target m68k-run asm_m68k_run_bench headless-run display_bench_rom demo_disk >/dev/null

# One core: the first the process may run on.
core=$(awk '/^Cpus_allowed_list:/ { split($2, a, /[-,]/); print a[1] }' /proc/self/status)
on_one_core=()
if command -v taskset >/dev/null 2>&1 && [ -n "$core" ]; then
  on_one_core=(taskset -c "$core")
fi

# The first number after the start PATTERN (a sed expression) of a report's line.
figure() { sed -n "s/^$2[^0-9]*\([0-9][0-9.]*\).*$/\1/p" "$1" | head -1; }
# verdict VALUE OP TARGET: "met" or "MISSED" (OP is ge or lt).
verdict() {
  if awk -v v="$1" -v t="$3" -v op="$2" 'BEGIN { exit !((op == "ge") ? v >= t : v < t) }'; then
    echo met
  else
    echo MISSED
  fi
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# run NAME TITLE COMMAND...: the command `runs` times on the core, each report kept as
# NAME-<n>.txt and shown.
run() {
  local name=$1 title=$2
  shift 2
  for n in $(seq "$runs"); do
    echo "== $title (run $n of $runs)"
    "${on_one_core[@]}" "$@" | tee "$out/$name-$n.txt"
  done
}
# highest NAME PATTERN: the highest figure of the runs.
highest() { for f in "$out/$1"-*.txt; do figure "$f" "$2"; done | sort -g | tail -1; }

run cpu "processor: m68k-run on bench.s" \
  "$build/tools/m68k-run/m68k-run" "$build/asm/m68k_run_bench.bin"
run demo "machine: headless-run on the demonstration disk, $frames frames, every frame drawn" \
  "$build/tools/headless-run/headless-run" --df0 "$build/run/disks/df0.adf" --frames "$frames"
run display "machine: headless-run on the display benchmark, $frames frames, every frame drawn" \
  "$build/tools/headless-run/headless-run" --rom "$build/asm/display_bench.rom" --frames "$frames"

cpu=$(highest cpu "speed:.* per second, ")
echo
echo "== summary: the best speed and the highest peak memory of $runs runs, on one core${core:+ (cpu $core)}"
printf '%-34s %8s x a 7.09 MHz 68000  target >= 150: %s\n' "processor (bench.s)" "$cpu" "$(verdict "$cpu" ge 150)"
for run in "demo:demonstration disk" "display:display benchmark"; do
  speed=$(highest "${run%%:*}" "speed:")
  kb=$(highest "${run%%:*}" "peak resident memory:")
  printf '%-34s %8s x real time         target >= 50: %s\n' "machine, ${run#*:}" "$speed" "$(verdict "$speed" ge 50)"
  printf '%-34s %8s KB peak resident    target < 24576: %s\n' "" "$kb" "$(verdict "$kb" lt 24576)"
done
