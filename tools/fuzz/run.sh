#!/bin/sh
# Builds the drive-loader fuzzers with clang, in a build with the front-end off (they need
# no SDL), and runs each for a bounded time.
#   tools/fuzz/run.sh [seconds per fuzzer, default 20] [build folder, default /tmp/vornali-fuzz-build]
set -e
seconds=${1:-20}
build=${2:-/tmp/vornali-fuzz-build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVORNALI_TESTS=OFF -DVORNALI_FRONTEND=OFF > "$build.configure.log"
python3 "$source_dir/tools/fuzz/make_seeds.py" "$build"
status=0
for name in image_formats gzip change_file rom_file; do
  cmake --build "$build" --target "fuzz_$name" -j8 > "$build.$name.build.log"
  corpus="$build/corpus_$name"
  mkdir -p "$corpus"
  case $name in
    image_formats|gzip) max_len=200000 ;;
    change_file) max_len=20000 ;;
    *) max_len=4096 ;;
  esac
  echo "== fuzz_$name: $seconds s"
  if ! (cd "$build" && "./tools/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$build/crash_${name}_" "$corpus" 2>&1 |
        grep -v -e "^disk image" -e "^change file" -e "^changes to disk"); then
    :
  fi
  if ls "$build"/crash_"$name"_* > /dev/null 2>&1; then
    echo "fuzz_$name: findings in $build/crash_${name}_*"
    status=1
  fi
done
exit $status
