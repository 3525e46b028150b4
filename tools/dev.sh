#!/usr/bin/env bash
# Set-up, build, run and test of VORNALI on a Debian machine.
#
#   tools/dev.sh deps   install the packages the build and the tests need (only missing ones)
#   tools/dev.sh build  deps, then a Release build
#   tools/dev.sh run    build, then start the emulator in the run folder
#   tools/dev.sh test   deps, then build and run every test in a Release build and in an
#                       AddressSanitizer + UndefinedBehaviorSanitizer build (with the compilers
#                       CC and CXX name, by default the system's), the sanitizer build again
#                       with clang unless that was clang already, then a short run of each
#                       drive-loader fuzzer (VORNALI_FUZZ_SECONDS, default 10)
#   tools/dev.sh bench  deps, a Release build, then the benchmarks (tools/e2e/bench.sh)
#   tools/dev.sh soak [FRAMES]
#                       deps, the sanitizer build, then the demonstration for FRAMES frames
#                       (default 100,000) under it (tools/e2e/soak.sh)
#
# VORNALI_BUILD_ROOT (default <repo>/build) holds the build folders; VORNALI_RUN_DIR (default
# <build root>/release/run) is the folder the emulator runs in, with its data/, disks/ and kick.rom.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${VORNALI_BUILD_ROOT:-$repo/build}
run_dir=${VORNALI_RUN_DIR:-$build_root/release/run}
jobs=$(nproc 2>/dev/null || echo 8)

packages=(
  g++ make cmake pkg-config
  libsdl1.2-dev libsdl-mixer1.2-dev zlib1g-dev libpng-dev
  libgtest-dev binutils-m68k-linux-gnu
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick
)

say() { printf '== %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "Installing packages needs root (or sudo): $*" >&2
    exit 1
  fi
}

deps() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "all packages present"
    return
  fi
  say "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update
  as_root apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_and_build <folder> <cmake options...>
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$repo" -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
}

build_release() { configure_and_build "$build_root/release" -DCMAKE_BUILD_TYPE=Release; }

# build_sanitize [folder [cmake options...]]: the sanitizer build, by default in sanitize/ with
# the compilers CC and CXX name (a folder made with others is set up again for them).
build_sanitize() {
  local dir=${1:-$build_root/sanitize}
  if [ $# -gt 0 ]; then shift; fi
  local compilers=()
  if [ $# -eq 0 ]; then
    [ -n "${CC:-}" ] && compilers+=("-DCMAKE_C_COMPILER=$CC")
    [ -n "${CXX:-}" ] && compilers+=("-DCMAKE_CXX_COMPILER=$CXX")
  fi
  configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNALI_SANITIZE=ON "${compilers[@]}" "$@"
}

run_tests() {
  local dir=$1
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

cmd_run() {
  deps
  build_release
  # The build lays out its own run folder (data/, the demonstration disk as disks/df0.adf,
  # a placeholder kick.rom); another folder gets the same pieces, keeping what it holds.
  local built="$build_root/release/run"
  mkdir -p "$run_dir/disks"
  [ -e "$run_dir/data" ] || ln -s "$built/data" "$run_dir/data"
  [ -e "$run_dir/disks/df0.adf" ] || cp "$built/disks/df0.adf" "$run_dir/disks/df0.adf"
  [ -e "$run_dir/kick.rom" ] || cp "$built/kick.rom" "$run_dir/kick.rom"
  say "starting the emulator in $run_dir"
  cd "$run_dir"
  exec "$build_root/release/vornali"
}

# Every build is tested even when an earlier one's tests fail, so one run shows everything.
cmd_test() {
  local failed=0
  deps
  say "Release build"
  build_release
  say "Release tests"
  run_tests "$build_root/release" || failed=1
  say "AddressSanitizer + UndefinedBehaviorSanitizer build"
  build_sanitize
  say "sanitizer tests"
  run_tests "$build_root/sanitize" || failed=1
  local version
  version=$("${CXX:-c++}" --version 2>/dev/null || true)
  if [[ $version != *clang* ]]; then
    say "the sanitizer build with clang"
    build_sanitize "$build_root/sanitize-clang" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    say "sanitizer tests (clang)"
    run_tests "$build_root/sanitize-clang" || failed=1
  fi
  say "fuzzers of the drive loaders (clang, ${VORNALI_FUZZ_SECONDS:-10} s each)"
  "$repo/tools/fuzz/run.sh" "${VORNALI_FUZZ_SECONDS:-10}" "$build_root/fuzz" || failed=1
  if [ "$failed" -ne 0 ]; then
    say "some tests failed"
    return 1
  fi
  say "all tests passed"
}

cmd_bench() {
  deps
  build_release
  "$repo/tools/e2e/bench.sh" "$build_root/release"
}

cmd_soak() {
  local dir=$build_root/sanitize
  deps
  build_sanitize
  "$repo/tools/e2e/soak.sh" "$dir/tools/headless-run/headless-run" "$dir/run/disks/df0.adf" \
    "$dir/soak" "${1:-100000}"
}

case "${1:-}" in
  deps) deps ;;
  build) deps && build_release ;;
  run) cmd_run ;;
  test) cmd_test ;;
  bench) cmd_bench ;;
  soak) cmd_soak "${2:-}" ;;
  *)
    echo "usage: $0 deps|build|run|test|bench|soak [FRAMES]" >&2
    exit 2
    ;;
esac
