#!/usr/bin/env bash
# The headless script player: the sample level played by its clicks file prints the reviewed completion lines and
# reports the line that names no object; bad arguments and an unknown level fail.
set -u
LKQEPLAY="$1"
SOURCE="$2"
# shellcheck source=tool_test_env.sh
source "$(dirname "$0")/tool_test_env.sh"

expect_usage "$LKQEPLAY"

"$LKQEPLAY" "$SOURCE/data/sample" demo "$SOURCE/tests/data/qe/demo_clicks.txt" >"$WORK/out" 2>"$WORK/err" ||
    fail "the sample level does not play: $(cat "$WORK/err")"
diff "$WORK/out" "$SOURCE/tests/data/qe/demo_play.txt" || fail "the lines differ from the reviewed ones"
grep -q "line 4: no object 'nothing_here' in the scene shown ('scene_a'); skipped" "$WORK/err" ||
    fail "the line naming no object is not reported"

"$LKQEPLAY" "$SOURCE/data/sample" nolevel "$SOURCE/tests/data/qe/demo_clicks.txt" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "an unknown level: exit code 1 expected"
grep -q "the level 'nolevel' does not load" "$WORK/err" || fail "an unknown level: $(cat "$WORK/err")"
"$LKQEPLAY" "$SOURCE/data/sample" demo "$WORK/missing.txt" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a missing clicks file: exit code 2 expected"
echo "lkqeplay: ok"
