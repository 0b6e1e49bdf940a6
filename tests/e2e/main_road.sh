#!/usr/bin/env bash
# The main road, end to end: the desktop program, headless, on a fresh data
# folder and the placeholder art, plays tests/e2e/main_road.input from the
# title screen through the whole house level back to the level map. Then:
#   - the settings file holds "Played_Level_1": true;
#   - a second start on the same data folder finds level 2 open on the map.
#   main_road.sh PROGRAM SOURCE_DIR [ARGS...]   (ARGS go to each run, e.g. --draw-every-frame)
source "$(dirname "$0")/lib.bash"
e2e_init "main road" "$@"

echo "--- first run: title, map, house level, level complete, map"
e2e_run "$work/first.log" 106 --input "$source_dir/tests/e2e/main_road.input" --dump-scene 105
e2e_expect_scene "$work/first.log" LevelSelect
e2e_expect_true Played_Level_1

echo "--- second run: title, Play, the map shows level 2 open"
e2e_expect_open 2
echo "main road: passed"
