#!/usr/bin/env bash
# Level 6, end to end: the desktop program, headless, on a fresh data folder
# seeded with level 5 completed and the placeholder art, plays
# tests/e2e/fertilizer.input from the title screen through the map, the story
# and the compost machine into the field.
#   fertilizer.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/lib.bash"
e2e_init "fertilizer" "$1" "$2"
e2e_seed '{"Played_Level_5": true}'

echo "--- title, map, level 6, story, compost machine, fade into the field"
e2e_run "$work/first.log" 52 --input "$source_dir/tests/e2e/fertilizer.input" --dump-scene 51
e2e_expect_scene "$work/first.log" Fertilizer_making2
echo "fertilizer: passed"
