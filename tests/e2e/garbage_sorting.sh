#!/usr/bin/env bash
# Level 5 end to end: the desktop program, headless, on a fresh data folder
# seeded with levels 1 to 4 played and the placeholder art, plays
# tests/e2e/garbage_sorting.input from the title screen through the map, the
# story and all 43 pieces of the sorting belt back to the level map. Then:
#   - the settings file holds "Played_Level_5": true;
#   - a second start on the same data folder finds level 6 open and level 7 locked.
#   garbage_sorting.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/lib.bash"
e2e_init "garbage sorting" "$1" "$2"
# A player who has come this far has played levels 1 to 4; level 5 needs only level 4.
e2e_seed '{"Played_Level_1": true, "Played_Level_2": true, "Played_Level_3": true, "Played_Level_4": true}'

echo "--- first run: title, map, level 5, level complete, map"
e2e_run "$work/first.log" 77 --input "$source_dir/tests/e2e/garbage_sorting.input" --dump-scene 76
grep -q "^task doneeee" "$work/first.log" || { tail -60 "$work/first.log"; e2e_fail "the belt was not sorted to the end"; }
e2e_expect_scene "$work/first.log" LevelSelect
e2e_expect_true Played_Level_4 Played_Level_5

echo "--- second run: title, Play, the map shows level 6 open, level 7 locked"
e2e_expect_open 6
echo "garbage sorting: passed"
