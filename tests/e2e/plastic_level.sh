#!/usr/bin/env bash
# Level 7 end to end: the desktop program, headless, on a fresh data folder
# seeded with levels 1 to 6 played and the placeholder art, plays
# tests/e2e/plastic_level.input from the title screen through the map, the
# story, the shredder, the melting machine and three moulded bottles (bottle 1
# unlocked by a granted video) back to the level map. Then:
#   - the settings file holds "Played_Level_7" and "V4VC_PlayVideo1": true;
#   - level 7 is the last: a second start on the same data folder finds all
#     seven levels open, and both keys are still true afterwards.
#   plastic_level.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/lib.bash"
e2e_init "plastic level" "$1" "$2"
# A player who has come this far has played levels 1 to 6; level 7 needs only level 6.
e2e_seed '{"Played_Level_1": true, "Played_Level_2": true, "Played_Level_3": true, "Played_Level_4": true, "Played_Level_5": true, "Played_Level_6": true}'

echo "--- first run: title, map, level 7's three scenes, level complete, map"
e2e_run "$work/first.log" 140 --input "$source_dir/tests/e2e/plastic_level.input" --dump-scene 139
grep -q "VideiAdTapYes" "$work/first.log" || { tail -60 "$work/first.log"; e2e_fail "the video offer's Yes was not tapped"; }
grep -q "rewarded video watched" "$work/first.log" || { tail -60 "$work/first.log"; e2e_fail "the host granted no video"; }
e2e_expect_scene "$work/first.log" LevelSelect
e2e_expect_true Played_Level_6 Played_Level_7 V4VC_PlayVideo1

echo "--- second run: title, Play, the map shows all seven levels open"
e2e_expect_open 7
e2e_expect_true Played_Level_7 V4VC_PlayVideo1
echo "plastic level: passed"
