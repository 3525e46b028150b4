#!/usr/bin/env bash
# The benchmarks, each on one host core, with a summary against the targets:
#   - the processor alone (m68k-run on the CPU-bound program bench.s): at least 150 x a
#     7.09 MHz 68000;
#   - the whole machine drawing every frame (headless-run) on the demonstration disk and on
#     the display-heavy program display_bench.s of tools/headless-run: at least 50 x real
#     time, with a peak resident memory under 24 MB.
#
#   bench.sh BUILD_DIR                          (a Release build)
#   bench.sh --compare OTHER_BUILD BUILD_DIR    the same benchmarks on both builds, in turn
#
# BENCH_FRAMES (default 5000) is the length of a machine run; every benchmark runs BENCH_RUNS
# times (default 5). The summary gives the median of the runs and their spread (the lowest
# and the highest figure, and the distance between them as a share of the median): other
# work on the host slows some runs down, and a wide spread says the figures are not to be
# trusted. Peak memory is given as the median and the highest.
#
# With --compare, each run of BUILD_DIR is followed at once by the same run of OTHER_BUILD,
# so that both see the host as it is at that moment, and every pair gives a ratio (BUILD_DIR
# over OTHER_BUILD; above 1 is faster, for memory above 1 is more): the summary gives the
# median ratio with its spread, which measures a change's gain in one sitting.
#
# Benchmarks measure, they do not judge: the exit status is 0 whenever every run worked,
# whatever the figures; a target that is missed is marked in the summary.
set -euo pipefail

usage() {
  echo "usage: $0 [--compare OTHER_BUILD] BUILD_DIR" >&2
  exit 2
}

other=
if [ $# -ge 1 ] && [ "$1" = "--compare" ]; then
  [ $# -eq 3 ] || usage
  other=$(cd "$2" && pwd)
  shift 2
fi
[ $# -eq 1 ] || usage
build=$(cd "$1" && pwd)
frames=${BENCH_FRAMES:-5000}
runs=${BENCH_RUNS:-5}

targets=(m68k-run asm_m68k_run_bench headless-run display_bench_rom demo_disk)
cmake --build "$build" --target "${targets[@]}" >/dev/null
if [ -n "$other" ]; then
  cmake --build "$other" --target "${targets[@]}" >/dev/null
fi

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

# bench NAME B: one run of the benchmark NAME on the core, with the build folder B.
bench() {
  local b=$2
  case $1 in
    cpu) "${on_one_core[@]}" "$b/tools/m68k-run/m68k-run" "$b/asm/m68k_run_bench.bin" ;;
    demo) "${on_one_core[@]}" "$b/tools/headless-run/headless-run" --df0 "$b/run/disks/df0.adf" --frames "$frames" ;;
    display)
      "${on_one_core[@]}" "$b/tools/headless-run/headless-run" --rom "$b/asm/display_bench.rom" --frames "$frames"
      ;;
  esac
}

# run NAME TITLE: the benchmark `runs` times, each report kept as NAME-<n>.txt (and the
# other build's, right after it, as NAME-other-<n>.txt) and shown.
run() {
  local name=$1 title=$2
  for n in $(seq "$runs"); do
    echo "== $title (run $n of $runs)"
    bench "$name" "$build" | tee "$out/$name-$n.txt"
    if [ -n "$other" ]; then
      echo "== $title (run $n of $runs, $other)"
      bench "$name" "$other" | tee "$out/$name-other-$n.txt"
    fi
  done
}

# figures NAME PATTERN [other]: the figure of each run, one a line, in run order.
figures() {
  local prefix=$1
  [ "${3:-}" = other ] && prefix=$1-other
  for n in $(seq "$runs"); do figure "$out/$prefix-$n.txt" "$2"; done
}
# The median, lowest and highest of the numbers on standard input, and the spread as a
# percentage of the median: "MEDIAN MIN MAX SPREAD".
stats() {
  sort -g | awk '{ v[NR] = $1 }
    END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%g %g %g %.1f\n", m, v[1], v[NR], m ? 100 * (v[NR] - v[1]) / m : 0
    }'
}
# Ratio of each pair of runs (this build's figure over the other's), one a line.
ratios() {
  paste <(figures "$1" "$2") <(figures "$1" "$2" other) | awk '{ printf "%.4f\n", $2 ? $1 / $2 : 0 }'
}

run cpu "processor: m68k-run on bench.s"
run demo "machine: headless-run on the demonstration disk, $frames frames, every frame drawn"
run display "machine: headless-run on the display benchmark, $frames frames, every frame drawn"

# line LABEL UNIT "MEDIAN MIN MAX SPREAD" TARGET_TEXT
line() {
  local label=$1 unit=$2 target=$4
  read -r m lo hi spread <<<"$3"
  printf '%-30s %9s %-20s (%s to %s, spread %s %%)%s\n' "$label" "$m" "$unit" "$lo" "$hi" "$spread" "${target:+  $target}"
}
speed_pattern="speed:"
cpu_pattern="speed:.* per second, "
memory_pattern="peak resident memory:"

echo
echo "== summary: the median of $runs runs, on one core${core:+ (cpu $core)}"
cpu=$(figures cpu "$cpu_pattern" | stats)
line "processor (bench.s)" "x a 7.09 MHz 68000" "$cpu" "target >= 150: $(verdict "${cpu%% *}" ge 150)"
for bench in "demo:demonstration disk" "display:display benchmark"; do
  name=${bench%%:*}
  speed=$(figures "$name" "$speed_pattern" | stats)
  memory=$(figures "$name" "$memory_pattern" | stats)
  read -r mem_median _ mem_high _ <<<"$memory"
  line "machine, ${bench#*:}" "x real time" "$speed" "target >= 50: $(verdict "${speed%% *}" ge 50)"
  printf '%-30s %9s %-20s (highest %s)  target < 24576: %s\n' "" "$mem_median" "KB peak resident" "$mem_high" \
    "$(verdict "$mem_high" lt 24576)"
done

# rows SOURCE CPU_UNIT SPEED_UNIT MEMORY_UNIT: a line for each figure, the stats of what
# `SOURCE NAME PATTERN` gives (one number a run).
rows() {
  local source=$1
  line "processor (bench.s)" "$2" "$("$source" cpu "$cpu_pattern" | stats)" ""
  for bench in "demo:demonstration disk" "display:display benchmark"; do
    name=${bench%%:*}
    line "machine, ${bench#*:}" "$3" "$("$source" "$name" "$speed_pattern" | stats)" ""
    line "" "$4" "$("$source" "$name" "$memory_pattern" | stats)" ""
  done
}
other_figures() { figures "$1" "$2" other; }

if [ -n "$other" ]; then
  echo
  echo "== against $other: the median ratio of $runs pairs of runs, $build over $other"
  rows ratios "x the speed" "x the speed" "x the peak memory"
  echo "== $other alone"
  rows other_figures "x a 7.09 MHz 68000" "x real time" "KB peak resident"
fi
