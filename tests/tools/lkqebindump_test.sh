#!/usr/bin/env bash
# The bindump writer over a copy of the sample's levels folder: it writes the demo level's golden bindump beside the
# XML; a folder of another name, a broken level among good ones and a folder without levels fail with their reason
# and a non-zero exit.
set -u
LKQEBINDUMP="$1"
SOURCE="$2"
# shellcheck source=tool_test_env.sh
source "$(dirname "$0")/tool_test_env.sh"

expect_usage "$LKQEBINDUMP"

mkdir -p "$WORK/game/levels"
cp -r "$SOURCE/data/sample/levels/demo" "$WORK/game/levels/"
(cd "$WORK" && "$LKQEBINDUMP" game/levels/ >"$WORK/out" 2>"$WORK/err") || fail "the sample's levels: $(cat "$WORK/err")"
grep -q "^levels/_b_level_demo.xml from ./levels/demo/level.xml$" "$WORK/out" || fail "no line of the bindump: $(cat "$WORK/out")"
cat "$SOURCE/tests/data/qe/demo_level.qst" "$SOURCE/tests/data/qe/demo_script.qsc" >"$WORK/golden"
cmp "$WORK/game/levels/_b_level_demo.xml" "$WORK/golden" || fail "the bindump differs from the golden bytes"

"$LKQEBINDUMP" "$WORK/game/levels/demo" >/dev/null 2>"$WORK/err"
[ $? -eq 2 ] || fail "a folder of another name: exit code 2 expected"
grep -q 'is no folder named "levels"' "$WORK/err" || fail "another name: $(cat "$WORK/err")"

# A level whose scene file is missing fails on its own; the good one is still written.
rm "$WORK/game/levels/_b_level_demo.xml"
mkdir -p "$WORK/game/levels/broken"
printf '<?xml version="1.0"?><level id="broken"><scenes><scene id="gone"/></scenes></level>' \
    >"$WORK/game/levels/broken/level.xml"
"$LKQEBINDUMP" "$WORK/game/levels" >"$WORK/out" 2>"$WORK/err"
[ $? -eq 1 ] || fail "a broken level: exit code 1 expected"
grep -q "'./levels/broken/level.xml' failed" "$WORK/err" || fail "broken level: $(cat "$WORK/err")"
[ -f "$WORK/game/levels/_b_level_demo.xml" ] || fail "the good level was not written beside the broken one"
[ ! -e "$WORK/game/levels/_b_level_broken.xml" ] || fail "the broken level was written"

mkdir -p "$WORK/empty/levels"
"$LKQEBINDUMP" "$WORK/empty/levels" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "no levels: exit code 1 expected"
grep -q "no level.xml below" "$WORK/err" || fail "no levels: $(cat "$WORK/err")"
echo "lkqebindump: ok"
