#!/usr/bin/env bash
# Level 4 end to end: the desktop program, headless, on a data folder whose
# settings open level 4 and the placeholder art, plays tests/e2e/garbage_truck.input
# from the title screen through the garbage truck level back to the level map. Then:
#   - the settings file holds "Played_Level_4": true;
#   - a second start on the same data folder finds level 5 open on the map.
#   garbage_truck.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/lib.bash"
e2e_init "garbage truck" "$1" "$2"
e2e_seed '{"Played_Level_1": true, "Played_Level_2": true, "Played_Level_3": true}'

echo "--- first run: title, map, level 4, the six bins, level complete, map"
e2e_run "$work/first.log" 100 --input "$source_dir/tests/e2e/garbage_truck.input" --dump-scene 99
e2e_expect_scene "$work/first.log" LevelSelect
e2e_expect_true Played_Level_3 Played_Level_4

echo "--- second run: title, Play, the map shows level 5 open"
e2e_expect_open 5
echo "garbage truck: passed"
