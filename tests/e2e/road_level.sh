#!/usr/bin/env bash
# Level 3 end to end: the desktop program, headless, on a data folder whose
# settings open level 3, with the placeholder art, plays
# tests/e2e/road_level.input from the title screen through the whole road
# level back to the level map. Then:
#   - the settings file holds "Played_Level_3": true;
#   - a second start on the same data folder finds level 4 open on the map.
#   road_level.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/lib.bash"
e2e_init "road level" "$1" "$2"
e2e_seed '{"Played_Level_1": true, "Played_Level_2": true}'

echo "--- first run: title, map, road level, level complete, map"
e2e_run "$work/first.log" 147 --input "$source_dir/tests/e2e/road_level.input" --dump-scene 146
e2e_expect_scene "$work/first.log" LevelSelect
e2e_expect_true Played_Level_3

echo "--- second run: title, Play, the map shows level 4 open"
e2e_expect_open 4
echo "road level: passed"
