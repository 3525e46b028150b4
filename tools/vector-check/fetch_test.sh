#!/usr/bin/env bash
# `tools/dev.sh vectors` as a clean clone meets it, against a small git repository that
# stands in for the public one: the folder is taken from VORNALI_VECTOR_DIR, then from
# beside the repository, else fetched once at the pinned commit and checked before every
# use; a damaged copy is fetched again, and without any copy the command fails at once with
# one line.
#
#   fetch_test.sh <tools/dev.sh of the source tree>
set -euo pipefail

work=$(mktemp -d /tmp/vornali-fetch-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The project with nothing beside it: its dev.sh alone.
mkdir -p "$work/place/clone/tools"
cp "$1" "$work/place/clone/tools/dev.sh"
dev=$work/place/clone/tools/dev.sh
copy=$work/build/m68k-vectors/cases

# The stand-in: two families and the opcode map under 68000/v1, a README and an unrelated
# file elsewhere; the pinned commit is not the newest, which changes a family.
public=$work/public
mkdir -p "$public/68000/v1" "$public/tools"
for family in ABCD MOVE.w 68000.official; do
  printf '[{"name": "%s"}]' "$family" | gzip -n >"$public/68000/v1/$family.json.gz"
done
echo "cases" >"$public/README.md"
echo "other" >"$public/tools/other.json.gz"
commit_all() {
  git -C "$public" add -A
  git -C "$public" -c user.name=stand-in -c user.email=stand-in@localhost -c commit.gpgsign=false \
    commit -q -m "$1"
}
git -C "$public" init -q
commit_all "cases"
pinned=$(git -C "$public" rev-parse HEAD)
printf '[{"name": "later"}]' | gzip -n >"$public/68000/v1/ABCD.json.gz"
commit_all "later cases"

# vectors <name> <expected status> [VARIABLE=value ...]: runs `dev.sh vectors` with the
# build root in the work folder; its output is left in $work/<name>.out and .err.
vectors() {
  local name=$1 expected=$2 status=0
  shift 2
  env -u VORNALI_VECTOR_DIR VORNALI_BUILD_ROOT="$work/build" VORNALI_VECTOR_REMOTE="$public" \
    VORNALI_VECTOR_COMMIT="$pinned" "$@" "$dev" vectors >"$work/$name.out" 2>"$work/$name.err" || status=$?
  [ "$status" -eq "$expected" ] || fail "$name: status $status, expected $expected: $(cat "$work/$name.err")"
}
# The failure is one line (notes of what was tried begin with "== ") that says where the
# cases were looked for and how to give some.
one_line_failure() {
  local name=$1 what=$2 lines
  lines=$(grep -vc '^== ' "$work/$name.err" || true)
  [ "$lines" -eq 1 ] || fail "$name: $lines lines of failure: $(cat "$work/$name.err")"
  grep -q "$what" "$work/$name.err" || fail "$name: does not say '$what': $(cat "$work/$name.err")"
  grep -q "VORNALI_VECTOR_DIR" "$work/$name.err" || fail "$name: does not say how to give a folder"
}
printed() { [ "$(tail -n 1 "$work/$1.out")" = "$2" ] || fail "$1: printed '$(cat "$work/$1.out")', not '$2'"; }
# The copy holds exactly the pinned commit's family files.
copy_is_pinned() {
  local f
  [ "$(ls "$copy" | tr '\n' ' ')" = "68000.official.json.gz ABCD.json.gz MOVE.w.json.gz " ] ||
    fail "$1: the copy holds $(ls "$copy" | tr '\n' ' ')"
  for f in ABCD MOVE.w 68000.official; do
    git -C "$public" show "$pinned:68000/v1/$f.json.gz" | cmp -s - "$copy/$f.json.gz" ||
      fail "$1: $f.json.gz is not the pinned commit's"
  done
}

# Offline, nothing anywhere: one line naming the folders looked in, and no copy left.
vectors offline 1 VORNALI_VECTOR_REMOTE="$work/nowhere"
one_line_failure offline "$copy"
[ ! -e "$copy" ] || fail "offline: left a copy"

# Fetched at the pinned commit, not the newest one.
vectors fetch 0
printed fetch "$copy"
copy_is_pinned fetch

# Once: the next use needs no remote.
vectors again 0 VORNALI_VECTOR_REMOTE="$work/nowhere"
printed again "$copy"
! grep -q fetching "$work/again.err" || fail "again: fetched again"

# Damaged, one more file, one file less: never used; fetched again when the remote is there.
printf 'x' | dd of="$copy/MOVE.w.json.gz" bs=1 seek=5 conv=notrunc status=none
vectors damaged_offline 1 VORNALI_VECTOR_REMOTE="$work/nowhere"
one_line_failure damaged_offline "$copy"
for change in damaged extra missing; do
  vectors "before_$change" 0
  case $change in
    damaged) printf 'x' | dd of="$copy/ABCD.json.gz" bs=1 seek=3 conv=notrunc status=none ;;
    extra) cp "$copy/ABCD.json.gz" "$copy/EXTRA.json.gz" ;;
    missing) rm "$copy/MOVE.w.json.gz" ;;
  esac
  vectors "$change" 0
  printed "$change" "$copy"
  grep -q "fetching it again" "$work/$change.err" || fail "$change: not noticed"
  copy_is_pinned "$change"
done

# Another pinned commit that the remote does not hold.
vectors unknown_commit 1 VORNALI_VECTOR_COMMIT=0123456789abcdef0123456789abcdef01234567
one_line_failure unknown_commit "0123456789abcdef0123456789abcdef01234567"

# No git: said in the one line.
mkdir "$work/bin"
for tool in bash env cat wc sha256sum mkdir rm dirname nproc sed grep sort awk cut paste mv; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
vectors no_git 1 PATH="$work/bin"
one_line_failure no_git "git is not installed"

# A folder of one's own comes first, and one that holds no cases is refused at once.
mkdir -p "$work/own" "$work/empty"
cp "$public/68000/v1/MOVE.w.json.gz" "$work/own/"
vectors own 0 VORNALI_VECTOR_DIR="$work/own" VORNALI_VECTOR_REMOTE="$work/nowhere"
printed own "$work/own"
vectors own_empty 1 VORNALI_VECTOR_DIR="$work/empty"
one_line_failure own_empty "$work/empty"

# The folder beside the repository comes before the fetched copy.
mkdir -p "$work/place/shared/m68k-vectors"
cp "$public/68000/v1/MOVE.w.json.gz" "$work/place/shared/m68k-vectors/"
vectors beside 0 VORNALI_VECTOR_REMOTE="$work/nowhere"
printed beside "$work/place/shared/m68k-vectors"

echo "vector fetch: all cases as expected"
