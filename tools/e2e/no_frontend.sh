#!/usr/bin/env bash
# The machine without the front-end: a build with -DVORNALI_FRONTEND=OFF makes the machine
# library, headless-run, m68k-run, vector-check and the machine's tests on the headless
# host, and nothing in it knows SDL.
#
#   no_frontend.sh SOURCE_DIR BUILD_DIR HEADLESS_RUN DISPLAY_BENCH_ROM [cmake options...]
#
# It configures and builds BUILD_DIR (the options, such as the compilers and the folder of
# the published 68000 cases, are passed on), then checks that
#   - no SDL package was looked up, and no compile or link command of the build names SDL;
#   - the build's tests pass (its ctest, but for the entry that only says the published
#     cases are missing);
#   - its headless-run draws the display benchmark exactly as HEADLESS_RUN, the one of a
#     build with the front-end, does, frame after frame (with -DVORNALI_SIMD=OFF among the
#     options, this compares the plain drawing and fetch paths with the vector ones).
# Exit status 0 when all hold, 1 otherwise.
set -u

if [ $# -lt 4 ]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR HEADLESS_RUN DISPLAY_BENCH_ROM [cmake options...]" >&2
  exit 2
fi
source_dir=$1
build=$2
with_frontend=$3
bench_rom=$4
shift 4

fail() {
  echo "no_frontend: $*" >&2
  exit 1
}

mkdir -p "$build"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORNALI_FRONTEND=OFF "$@" >"$build.configure.log" 2>&1 ||
  fail "the configuration failed (see $build.configure.log)"
cmake --build "$build" -j 8 >"$build.build.log" 2>&1 || fail "the build failed (see $build.build.log)"

for target in tools/headless-run/headless-run tools/m68k-run/m68k-run tools/vector-check/vector-check libvornali_emu.a; do
  [ -e "$build/$target" ] || fail "$target was not built"
done

# No SDL anywhere: not looked up, not on an include path or a compiler flag, not linked.
if grep -q '^SDL[A-Z_]*:' "$build/CMakeCache.txt"; then
  fail "the configuration looked SDL up: $(grep '^SDL[A-Z_]*:' "$build/CMakeCache.txt" | head -1)"
fi
grep -qi 'sdl' "$build/compile_commands.json" && fail "a compile command names SDL: $(grep -i -m1 'sdl' "$build/compile_commands.json")"
links=$(find "$build" -name link.txt)
[ -n "$links" ] || fail "no link commands found"
# shellcheck disable=SC2086
if grep -qi 'sdl' $links; then
  fail "a link command names SDL: $(grep -il 'sdl' $links | head -1)"
fi

(cd "$build" && ctest -j 8 -E '^vector_folder$' --output-on-failure >"$build.tests.log" 2>&1) ||
  fail "the tests failed (see $build.tests.log)"

rm -rf "$build/pictures"
mkdir -p "$build/pictures/without" "$build/pictures/with"
"$build/tools/headless-run/headless-run" --rom "$bench_rom" --frames 200 --every 20 \
  --picture "$build/pictures/without/bench.png" >/dev/null || fail "headless-run of the build failed"
"$with_frontend" --rom "$bench_rom" --frames 200 --every 20 --picture "$build/pictures/with/bench.png" >/dev/null ||
  fail "headless-run of the build with the front-end failed"
pictures=$(cd "$build/pictures/with" && ls)
[ "$(echo "$pictures" | wc -w)" -ge 10 ] || fail "headless-run wrote too few pictures ($build/pictures/with)"
for picture in $pictures; do
  cmp -s "$build/pictures/without/$picture" "$build/pictures/with/$picture" ||
    fail "the two builds draw the display benchmark differently ($build/pictures, $picture)"
done

echo "no_frontend: the machine, its tools and its $(grep -c 'Test *#' "$build.tests.log") tests built and ran without SDL"
