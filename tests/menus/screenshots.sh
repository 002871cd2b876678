#!/usr/bin/env bash
# Headless screenshots of the main screen and the language popup, written to build/screenshots/.
# Run from the repository root after ./scripts/build:  tests/menus/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/screenshots
mkdir -p "$out"
replays=tests/menus/replays
status=0
shot() {  # shot NAME SECONDS [lumirrow options...]
  local name=$1 seconds=$2
  shift 2
  local data
  data=$(mktemp -d)
  if build/bin/lumirrow --headless --log-level error --resources build/resources --data-dir "$data" \
    --seconds "$seconds" --screenshot "$out/$name.png" "$@"; then
    echo "$out/$name.png"
  else
    echo "$out/$name.png: FAILED (lumirrow $*)" >&2
    status=1
  fi
  rm -rf "$data"
}
shot main_en_title_entering 2.2 --lang en
shot main_en 5 --lang en
shot main_de_picture_title 2 --lang de
shot main_pt_text_title 2 --lang pt
shot main_tall_phone 5 --lang en --window 1136x640
shot main_tall_phone_portrait 5 --lang en --window 640x1136
shot language_popup 5 --lang en --replay "$replays/language_popup.rec"
shot language_popup_scrolling 5.65 --lang en --replay "$replays/language_scroll.rec"
exit $status
