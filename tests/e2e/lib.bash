# Shared steps of the end-to-end scripts: sourced, not run.
#   e2e_init NAME PROGRAM SOURCE_DIR [ARGS...]  work folder, placeholder art, empty data
#                                      folder; ARGS go to every run of the program
#   e2e_seed '{"Played_Level_1": true}' settings the first start finds
#   e2e_run LOG SECONDS ARGS...        the program headless on the work folders
#   e2e_expect_scene LOG CLASS         the last scene dump holds a node of CLASS
#   e2e_expect_true KEY...             the settings file holds each KEY as true
#   e2e_expect_open N                  a second start shows levels 1..N open, the rest locked
set -euo pipefail

e2e_init() {
    e2e_name=$1
    program=$2
    source_dir=$3
    shift 3
    e2e_args=("$@")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    python3 "$source_dir/tools/make-placeholder-assets" --out "$work/assets" >/dev/null
    mkdir -p "$work/data"
    settings="$work/data/UserDefault.json"
}

e2e_fail() { echo "$e2e_name: $*" >&2; exit 1; }

e2e_seed() { printf '%s\n' "$1" >"$settings"; }

e2e_run() {
    local log=$1 seconds=$2
    shift 2
    "$program" --headless --data-dir "$work/data" --assets "$work/assets" --seconds "$seconds" \
        ${e2e_args[@]+"${e2e_args[@]}"} "$@" \
        >"$log" 2>&1 || { tail -40 "$log"; e2e_fail "run failed ($log)"; }
    grep -E '^pellowick: ' "$log" || true
}

e2e_expect_scene() {
    local log=$1 class=$2
    grep -q "^ *$class " "$log" || { tail -60 "$log"; e2e_fail "no $class in the last scene dump"; }
}

e2e_expect_true() {
    [ -f "$settings" ] || e2e_fail "no settings file at $settings"
    python3 - "$settings" "$@" <<'PY' || e2e_fail "not all of $* are true in the settings file"
import json, sys
values = json.load(open(sys.argv[1]))
print("settings:", values)
sys.exit(0 if all(values.get(k) is True for k in sys.argv[2:]) else 1)
PY
}

e2e_expect_open() {
    local open=$1
    cat >"$work/second.input" <<'IN'
16.000 down 802 495
16.050 up 802 495
IN
    e2e_run "$work/second.log" 22 --input "$work/second.input" --dump-scene 21.5
    # An open level's button shows "BT_selection_N.png"; a locked one "BT_selection_N_1.png".
    python3 - "$work/second.log" "$open" <<'PY' || e2e_fail "levels 1 to $open are not the open ones on a second start"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
open_count = int(sys.argv[2])
start = max(i for i, l in enumerate(lines) if l.startswith("scene at "))
tree = lines[start + 1:]
def button_image(tag):
    for i, l in enumerate(tree):
        if l.lstrip().startswith("Button ") and f" tag={tag} " in l:
            m = re.search(r'Sprite "([^"]+)"', tree[i + 1])
            return m.group(1) if m else None
    return None
images = {n: button_image(n) for n in range(1, 8)}
print("level buttons:", images)
want = {n: f"BT_selection_{n}.png" if n <= open_count else f"BT_selection_{n}_1.png" for n in range(1, 8)}
sys.exit(0 if images == want else 1)
PY
}
