#!/usr/bin/env bash
# Level 6, end to end: the desktop program, headless, on a fresh data folder
# seeded with level 5 completed and the placeholder art, plays
# tests/e2e/fertilizer.input from the title screen through the map, the story,
# the compost machine and the whole field to the level-complete pop-up, Done
# and the level map. Then:
#   - the field was reached (a scene dump during its first step);
#   - the settings file holds "Played_Level_6": true;
#   - a second start on the same data folder finds level 7 open on the map.
#   fertilizer.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/lib.bash"
e2e_init "fertilizer" "$1" "$2"
e2e_seed '{"Played_Level_5": true}'

echo "--- first run: title, map, level 6, compost machine, field, level complete, map"
e2e_run "$work/first.log" 264 --input "$source_dir/tests/e2e/fertilizer.input" --dump-scene 52 --dump-scene 263
python3 - "$work/first.log" <<'PY' || e2e_fail "the field did not follow the compost machine"
import sys
lines = open(sys.argv[1]).read().splitlines()
start = [i for i, l in enumerate(lines) if l.startswith("scene at ")]
first = lines[start[0] + 1:start[1]]
sys.exit(0 if any(l.lstrip().startswith("Fertilizer_making2 ") for l in first) else 1)
PY
e2e_expect_scene "$work/first.log" LevelSelect
e2e_expect_true Played_Level_6

echo "--- second run: title, Play, the map shows level 7 open"
# Only levels 5 and 6 were completed here: the map shows 1, 6 and 7 open.
cat >"$work/second.input" <<'IN'
16.000 down 802 495
16.050 up 802 495
IN
e2e_run "$work/second.log" 22 --input "$work/second.input" --dump-scene 21.5
python3 - "$work/second.log" <<'PY' || e2e_fail "level 7 is not open on a second start"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
tree = lines[max(i for i, l in enumerate(lines) if l.startswith("scene at ")) + 1:]
def button_image(tag):
    for i, l in enumerate(tree):
        if l.lstrip().startswith("Button ") and f" tag={tag} " in l:
            m = re.search(r'Sprite "([^"]+)"', tree[i + 1])
            return m.group(1) if m else None
images = {n: button_image(n) for n in range(1, 8)}
print("level buttons:", images)
want = {n: f"BT_selection_{n}.png" if n in (1, 6, 7) else f"BT_selection_{n}_1.png" for n in range(1, 8)}
sys.exit(0 if images == want else 1)
PY
echo "fertilizer: passed"
