#!/usr/bin/env bash
# The promotions, end to end: the desktop program, headless and online against
# a local stand-in web service on 127.0.0.1 (tests/e2e/promotions_server.py).
# The title screen shows the poster from the feed; once it is closed the
# featured game's frame shows; more games opens the grid the title screen
# downloaded out of sight. Screenshots of the three go to the work folder
# (or to E2E_SHOTS when set).
#   promotions.sh PROGRAM SOURCE_DIR [ARGS...]
source "$(dirname "$0")/lib.bash"
e2e_init "promotions" "$@"

python3 "$source_dir/tests/e2e/promotions_server.py" "$work/port" 120 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || e2e_fail "the stand-in web service did not start"
port=$(cat "$work/port")
shots=${E2E_SHOTS:-$work}

e2e_run "$work/run.log" 27 --online --web-host "http://127.0.0.1:$port" --input "$source_dir/tests/e2e/promotions.input" \
    --screenshot 19 "$shots/poster.png" --screenshot 23 "$shots/featured.png" --screenshot 26 "$shots/grid.png" \
    --dump-scene 19 --dump-scene 26.5

python3 - "$work/run.log" <<'PY' || e2e_fail "the poster, the featured frame or the grid did not show"
import re, sys
text = open(sys.argv[1]).read()
dumps = text.split("scene at ")[1:]
poster, grid = dumps[0], dumps[-1]
ok = True
def need(cond, what):
    global ok
    print(("ok   " if cond else "FAIL ") + what)
    ok = ok and cond
need(re.search(r"^ *RingAlert ", poster, re.M) is not None, "the poster pop-up is up at 19 s")
need(re.search(r"^ *RingAlert ", grid, re.M) is None, "the poster has gone after its close")
need(len(re.findall(r"^ *RingAlert_MoreGame ", grid, re.M)) == 2, "the grid is open beside the unseen copy")
sys.exit(0 if ok else 1)
PY
[ -f "$work/data/webPoster1.png" ] || e2e_fail "the poster was not rendered into webPoster1.png"
echo "promotions: passed"
