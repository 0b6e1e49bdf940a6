#!/usr/bin/env bash
# The main road, end to end: the desktop program, headless, on a fresh data
# folder and the placeholder art, plays tests/e2e/main_road.input from the
# title screen through the whole house level back to the level map. Then:
#   - the settings file holds "Played_Level_1": true;
#   - a second start on the same data folder finds level 2 open on the map.
#   main_road.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "main road: $*" >&2; exit 1; }

python3 "$source_dir/tools/make-placeholder-assets" --out "$work/assets" >/dev/null
mkdir -p "$work/data"

echo "--- first run: title, map, house level, level complete, map"
"$program" --headless --data-dir "$work/data" --assets "$work/assets" \
    --input "$source_dir/tests/e2e/main_road.input" --seconds 106 \
    --dump-scene 105 >"$work/first.log" 2>&1 || { tail -40 "$work/first.log"; fail "first run failed"; }
grep -E '^pellowick: ' "$work/first.log" || true
grep -q '^  LevelSelect ' "$work/first.log" || { tail -60 "$work/first.log"; fail "the first run did not end on the level map"; }

settings="$work/data/UserDefault.json"
[ -f "$settings" ] || fail "no settings file at $settings"
python3 - "$settings" <<'PY' || fail "\"Played_Level_1\" is not true in the settings file"
import json, sys
values = json.load(open(sys.argv[1]))
print("settings:", values)
sys.exit(0 if values.get("Played_Level_1") is True else 1)
PY

echo "--- second run: title, Play, the map shows level 2 open"
cat >"$work/second.input" <<'IN'
16.000 down 802 495
16.050 up 802 495
IN
"$program" --headless --data-dir "$work/data" --assets "$work/assets" \
    --input "$work/second.input" --seconds 22 --dump-scene 21.5 >"$work/second.log" 2>&1 \
    || { tail -40 "$work/second.log"; fail "second run failed"; }
# An open level's button shows "BT_selection_N.png"; a locked one "BT_selection_N_1.png".
python3 - "$work/second.log" <<'PY' || fail "level 2 is not open on the second start"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
start = next(i for i, l in enumerate(lines) if l.startswith("scene at "))
tree = lines[start + 1:]
def button_image(tag):
    for i, l in enumerate(tree):
        if l.lstrip().startswith("Button ") and f" tag={tag} " in l:
            m = re.search(r'Sprite "([^"]+)"', tree[i + 1])
            return m.group(1) if m else None
    return None
images = {n: button_image(n) for n in (1, 2, 3)}
print("level buttons:", images)
ok = images[1] == "BT_selection_1.png" and images[2] == "BT_selection_2.png" and images[3] == "BT_selection_3_1.png"
sys.exit(0 if ok else 1)
PY
echo "main road: passed"
