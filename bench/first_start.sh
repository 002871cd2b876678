#!/usr/bin/env bash
# Fresh clone to first window: clones each given revision of this repository into a temporary
# folder, runs ./scripts/play there with an empty pack cache until a 0.5 s window run ends, and
# prints the wall time, the size of the build tree it left and the size of an install of it.
# Debian packages are assumed installed already (scripts/deps is not what is measured).
#
#   bench/first_start.sh [--runs N] [--jobs N] REV [REV ...]
#
# Without DISPLAY an Xvfb of its own is started. Read the ratios between revisions measured in
# one run rather than the seconds on a shared machine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
runs=1
jobs=${LUMIRROW_JOBS:-$(nproc)}
revs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) revs+=("$1"); shift ;;
  esac
done
[ ${#revs[@]} -gt 0 ] || revs=(HEAD)

work=$(mktemp -d /tmp/lumirrow-first-start-XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  exec 3<> "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
fi

printf '%-12s %4s %10s %12s %12s %6s\n' revision run "wall (s)" "build (MB)" "install (MB)" rc
for rev in "${revs[@]}"; do
  commit=$(git -C "$repo" rev-parse --short "$rev")
  for run in $(seq "$runs"); do
    dir="$work/clone"
    rm -rf "$dir" "$work/cache" "$work/prefix"
    git clone -q "$repo" "$dir"
    git -C "$dir" checkout -q "$commit"
    mkdir -p "$work/cache"
    start=$(date +%s.%N)
    rc=0
    (cd "$dir" && SDL_AUDIODRIVER=dummy LUMIRROW_PACK_CACHE="$work/cache" LUMIRROW_JOBS="$jobs" \
       ./scripts/play --seconds 0.5 --mute --data-dir "$work/data" > "$work/play-$commit-$run.log" 2>&1) || rc=$?
    end=$(date +%s.%N)
    build_mb=$(du -sm "$dir/build" | cut -f1)
    install_mb=-
    if cmake --install "$dir/build" --prefix "$work/prefix" > /dev/null 2>&1; then
      install_mb=$(du -smL "$work/prefix" | cut -f1)
    fi
    printf '%-12s %4s %10.1f %12s %12s %6s\n' "$commit" "$run" "$(echo "$end - $start" | bc)" \
      "$build_mb" "$install_mb" "$rc"
    [ "$rc" = 0 ] || tail -5 "$work/play-$commit-$run.log" >&2
  done
done
