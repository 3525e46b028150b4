#!/usr/bin/env bash
# Set-up, build, run and test of VORNALI on a Debian machine.
#
#   tools/dev.sh deps   install the packages the build and the tests need (only missing ones)
#   tools/dev.sh build  deps, then a Release build
#   tools/dev.sh run    build, then start the emulator in the run folder
#   tools/dev.sh test   deps, the published 68000 cases (as `vectors` finds or fetches them),
#                       then build and run every test in a Release build (among them a build
#                       of the machine with the front-end off, which must need no SDL) and in
#                       an AddressSanitizer + UndefinedBehaviorSanitizer build (with the
#                       compilers CC and CXX name, by default the system's), the sanitizer
#                       build again with clang unless that was clang already, then a short
#                       run of each drive-loader fuzzer (VORNALI_FUZZ_SECONDS, default 10),
#                       built with the front-end off
#   tools/dev.sh vectors [--full]
#                       the folder of published single-instruction 68000 cases that the tests
#                       run: VORNALI_VECTOR_DIR, else ../shared/m68k-vectors beside the
#                       repository, else a copy fetched once with git into
#                       <build root>/m68k-vectors and checked before every use; prints the
#                       folder. --full: the whole published set (VORNALI_VECTOR_DIR or the
#                       fetched copy), all of it run through vector-check in the Release build
#   tools/dev.sh bench  deps, a Release build, then the benchmarks (tools/e2e/bench.sh)
#   tools/dev.sh soak [FRAMES]
#                       deps, the sanitizer build, then the demonstration for FRAMES frames
#                       (default 100,000) under it (tools/e2e/soak.sh)
#
# VORNALI_BUILD_ROOT (default <repo>/build) holds the build folders; VORNALI_RUN_DIR (default
# <build root>/release/run) is the folder the emulator runs in, with its data/, disks/ and kick.rom.
# VORNALI_VECTOR_REMOTE and VORNALI_VECTOR_COMMIT (defaults below) name the repository and
# the commit the published cases are fetched from (a mirror, or a stand-in for tests).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${VORNALI_BUILD_ROOT:-$repo/build}
run_dir=${VORNALI_RUN_DIR:-$build_root/release/run}
jobs=$(nproc 2>/dev/null || echo 8)
vector_remote=${VORNALI_VECTOR_REMOTE:-https://github.com/SingleStepTests/680x0.git}
vector_commit=${VORNALI_VECTOR_COMMIT:-e0d5ece9670205cc84a0101081837deb446f86a3}
vector_copy=$build_root/m68k-vectors

packages=(
  g++ make cmake pkg-config
  libsdl1.2-dev libsdl-mixer1.2-dev zlib1g-dev libpng-dev
  libgtest-dev binutils-m68k-linux-gnu
  git ca-certificates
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

# configure_and_build <folder> <cmake options...> [--target <name>]
configure_and_build() {
  local dir=$1 options=() target=()
  shift
  while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then
      target=(--target "$2")
      shift 2
    else
      options+=("$1")
      shift
    fi
  done
  cmake -S "$repo" -B "$dir" "${options[@]}"
  cmake --build "$dir" -j "$jobs" "${target[@]}"
}

# The folder of published cases given to the test builds (set by cmd_test).
vector_options=()

build_release() { configure_and_build "$build_root/release" -DCMAKE_BUILD_TYPE=Release "${vector_options[@]}"; }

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
  configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNALI_SANITIZE=ON "${compilers[@]}" \
    "${vector_options[@]}" "$@"
}

run_tests() {
  local dir=$1
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

# --- The published single-instruction 68000 cases ---
#
# The fetched copy: <build root>/m68k-vectors/cases holds the family files of the pinned
# commit, SHA256SUMS their checksums and COMMIT the commit, all written once the files had
# been checked against the commit's own git hashes. Before every use the file count and
# every checksum are checked again; a copy that fails is fetched anew.

# A folder that holds family files.
holds_cases() { compgen -G "$1/*.json.gz" >/dev/null; }

# The copy is whole: the pinned commit's, as many family files as listed, each as listed.
vector_copy_good() {
  local listed present
  [ -f "$vector_copy/SHA256SUMS" ] && [ -f "$vector_copy/COMMIT" ] && [ -d "$vector_copy/cases" ] || return 1
  [ "$(cat "$vector_copy/COMMIT")" = "$vector_commit" ] || return 1
  listed=$(wc -l <"$vector_copy/SHA256SUMS")
  present=$(compgen -G "$vector_copy/cases/*.json.gz" | wc -l)
  [ "$listed" -gt 0 ] && [ "$listed" -eq "$present" ] || return 1
  (cd "$vector_copy/cases" && sha256sum --check --quiet --status ../SHA256SUMS)
}

# Fetches the pinned commit into a scratch folder, checks every family file of it against
# the commit's tree and keeps them as the copy. Prints why on failure (one line).
fetch_vectors() {
  local scratch=$vector_copy/scratch log=$vector_copy/fetch.log folders folder
  if ! command -v git >/dev/null 2>&1; then
    echo "git is not installed"
    return 1
  fi
  rm -rf "$scratch" "$vector_copy/cases" "$vector_copy/SHA256SUMS" "$vector_copy/COMMIT"
  mkdir -p "$scratch"
  say "fetching the published 68000 cases from $vector_remote at $vector_commit" >&2
  {
    git -C "$scratch" init -q &&
      { git -C "$scratch" fetch -q --depth 1 "$vector_remote" "$vector_commit" ||
        git -C "$scratch" fetch -q "$vector_remote" '+refs/heads/*:refs/remotes/origin/*'; } &&
      git -C "$scratch" -c advice.detachedHead=false checkout -q "$vector_commit^{commit}"
  } >"$log" 2>&1 || {
    echo "fetching $vector_remote at $vector_commit failed (see $log)"
    return 1
  }
  if [ "$(git -C "$scratch" rev-parse HEAD)" != "$vector_commit" ]; then
    echo "$vector_remote gave $(git -C "$scratch" rev-parse HEAD), not $vector_commit"
    return 1
  fi
  # The folder of the family files: the one that holds ABCD.json.gz, under a 68000 folder
  # when there are several.
  folders=$(git -C "$scratch" ls-tree -r --name-only HEAD |
    sed -n -e 's#^ABCD\.json\.gz$#.#p' -e 's#/ABCD\.json\.gz$##p' | sort -u)
  [ "$(printf '%s\n' "$folders" | grep -c .)" -le 1 ] || folders=$(printf '%s\n' "$folders" | grep '\(^\|/\)68000\(/\|$\)' || true)
  if [ -z "$folders" ] || [ "$(printf '%s\n' "$folders" | wc -l)" -ne 1 ]; then
    echo "no single folder of family files at $vector_commit of $vector_remote (found: ${folders:-none})"
    return 1
  fi
  folder=$folders
  # Every family file as the commit's tree has it: its git hash, which the commit's own hash
  # covers, against the file written here.
  if ! (cd "$scratch" &&
    git ls-tree HEAD -- "$folder/" | awk '$2 == "blob" && $4 ~ /\.json\.gz$/ { print $3 " " $4 }' >../tree &&
    [ -s ../tree ] &&
    cut -d' ' -f2- ../tree | git hash-object --stdin-paths | paste -d' ' - ../tree |
      awk '$1 != $2 { bad = 1 } END { exit bad }'); then
    echo "the files fetched from $vector_remote do not match commit $vector_commit"
    return 1
  fi
  # Kept as checked: all the tree's family files, their checksums, and last the commit.
  if ! mkdir "$vector_copy/cases" || ! mv "$scratch/$folder"/*.json.gz "$vector_copy/cases/" ||
    [ "$(compgen -G "$vector_copy/cases/*.json.gz" | wc -l)" -ne "$(wc -l <"$vector_copy/tree")" ] ||
    ! (cd "$vector_copy/cases" && sha256sum -- *.json.gz) >"$vector_copy/SHA256SUMS" ||
    ! echo "$vector_commit" >"$vector_copy/COMMIT"; then
    rm -f "$vector_copy/COMMIT"
    echo "the checked files could not be kept in $vector_copy/cases"
    return 1
  fi
  rm -rf "$scratch" "$vector_copy/tree"
}

# The folder of cases the tests run (printed); with "full", the whole published set, so the
# folder beside the repository (a sample) is passed over. Fails at once with one line when
# there is none.
vector_folder() {
  local beside why
  beside=$(cd "$repo/.." && pwd)/shared/m68k-vectors
  if [ -n "${VORNALI_VECTOR_DIR:-}" ]; then
    if holds_cases "$VORNALI_VECTOR_DIR"; then
      (cd "$VORNALI_VECTOR_DIR" && pwd)
      return
    fi
    echo "tools/dev.sh: VORNALI_VECTOR_DIR names $VORNALI_VECTOR_DIR, which holds no family files (*.json.gz)" >&2
    return 1
  fi
  if [ "${1:-}" != full ] && holds_cases "$beside"; then
    (cd "$beside" && pwd)
    return
  fi
  if [ -e "$vector_copy/COMMIT" ] && ! vector_copy_good; then
    say "the copy in $vector_copy/cases is not the checked one; fetching it again" >&2
  fi
  if ! vector_copy_good; then
    mkdir -p "$vector_copy"
    if ! why=$(fetch_vectors) || ! vector_copy_good; then
      rm -rf "$vector_copy/scratch"
      echo "tools/dev.sh: no published 68000 cases: looked in VORNALI_VECTOR_DIR (not set)," \
        "$beside and $vector_copy/cases, and ${why:-the fetched copy failed its check};" \
        "set VORNALI_VECTOR_DIR to a folder of them, or run tools/dev.sh vectors with network" >&2
      return 1
    fi
  fi
  echo "$vector_copy/cases"
}

cmd_vectors() {
  local folder
  case "${1:-}" in
    "") vector_folder ;;
    --full)
      deps
      folder=$(vector_folder full)
      say "every published case in $folder through vector-check"
      configure_and_build "$build_root/release" -DCMAKE_BUILD_TYPE=Release --target vector-check
      "$build_root/release/tools/vector-check/vector-check" "$folder"
      ;;
    *)
      echo "usage: $0 vectors [--full]" >&2
      return 2
      ;;
  esac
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
  local failed=0 folder
  deps
  folder=$(vector_folder) || exit 1
  say "published 68000 cases: $folder"
  vector_options=("-DVORNALI_VECTOR_DIR=$folder")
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
  vectors) cmd_vectors "${2:-}" ;;
  bench) cmd_bench ;;
  soak) cmd_soak "${2:-}" ;;
  *)
    echo "usage: $0 deps|build|run|test|vectors [--full]|bench|soak [FRAMES]" >&2
    exit 2
    ;;
esac
