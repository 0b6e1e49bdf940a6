#!/usr/bin/env bash
# Level 2, end to end: the desktop program, headless, on a data folder whose
# settings hold "Played_Level_1": true and on the placeholder art, plays
# tests/e2e/water_level.input from the title screen through the whole water
# level back to the level map. Then:
#   - the settings file holds "Played_Level_2": true;
#   - a second start on the same data folder finds level 3 open on the map.
#   water_level.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/lib.bash"
e2e_init "water level" "$1" "$2"
e2e_seed '{"Played_Level_1": true}'

echo "--- first run: title, map, water level, level complete, map"
e2e_run "$work/first.log" 72 --input "$source_dir/tests/e2e/water_level.input" --dump-scene 71
e2e_expect_scene "$work/first.log" LevelSelect
e2e_expect_true Played_Level_1 Played_Level_2

echo "--- second run: title, Play, the map shows level 3 open"
e2e_expect_open 3
echo "water level: passed"
