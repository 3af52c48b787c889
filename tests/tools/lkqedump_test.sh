#!/usr/bin/env bash
# The level and script data printer: the sample's level folder prints the reviewed dumps and writes the golden bytes,
# a bindump of those bytes reads back the same, and a cut file, a broken level or broken scripts fail with their
# reason and a non-zero exit.
set -u
LKQEDUMP="$1"
SOURCE="$2"
# shellcheck source=tool_test_env.sh
source "$(dirname "$0")/tool_test_env.sh"

expect_usage "$LKQEDUMP"

"$LKQEDUMP" -o "$WORK/demo.qst" -s "$WORK/demo.qsc" "$SOURCE/data/sample/levels/demo" >"$WORK/out" ||
    fail "the sample level does not compile"
cat "$SOURCE/tests/data/qe/demo_level.txt" "$SOURCE/tests/data/qe/demo_script.txt" >"$WORK/reviewed"
diff "$WORK/out" "$WORK/reviewed" || fail "the dump differs from the reviewed one"
cmp "$WORK/demo.qst" "$SOURCE/tests/data/qe/demo_level.qst" || fail "the level bytes differ from the golden ones"
cmp "$WORK/demo.qsc" "$SOURCE/tests/data/qe/demo_script.qsc" || fail "the script bytes differ from the golden ones"
cat "$WORK/demo.qst" "$WORK/demo.qsc" >"$WORK/_b_demo.xml"
"$LKQEDUMP" "$WORK/_b_demo.xml" >"$WORK/out2" || fail "the written bytes do not read back"
diff "$WORK/out" "$WORK/out2" || fail "the bytes read back print otherwise"
"$LKQEDUMP" "$WORK/demo.qst" | grep -q "^no script data$" || fail "level data alone: no notice"
"$LKQEDUMP" --hex "$WORK/_b_demo.xml" >"$WORK/hex"
grep -q "^00000000  51 53 54 02" "$WORK/hex" || fail "no hex lines of the level data"
grep -q "^00000000  51 53 43 02" "$WORK/hex" || fail "no hex lines of the script data"
head -c 38348 "$WORK/_b_demo.xml" >"$WORK/cut_script.xml"
"$LKQEDUMP" "$WORK/cut_script.xml" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "cut script data: exit code 1 expected"
grep -q "refused: level record size 48096 outside the data (offset 108)" "$WORK/err" || fail "cut script: $(cat "$WORK/err")"

head -c 1000 "$WORK/demo.qst" >"$WORK/cut.qst"
"$LKQEDUMP" "$WORK/cut.qst" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "a cut file: exit code 1 expected"
grep -q "refused: level data of 38236 bytes in a file of 1000" "$WORK/err" || fail "cut file: $(cat "$WORK/err")"

cp -r "$SOURCE/data/sample/levels/demo" "$WORK/broken"
rm "$WORK/broken/scene_b.xml"
"$LKQEDUMP" "$WORK/broken" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "a broken level: exit code 1 expected"
grep -q "scene_b.xml: the scene file of \"scene_b\" cannot be read or parsed" "$WORK/err" || fail "broken level: $(cat "$WORK/err")"
cp -r "$SOURCE/data/sample/levels/demo" "$WORK/scripts"
sed -i 's/or_block/and_block/g' "$WORK/scripts/scene_b.xml"
"$LKQEDUMP" "$WORK/scripts" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "an unknown block: exit code 1 expected"
grep -q "scene_b.xml:[0-9]*: <and_block id=\"either_exit\"> is no block element" "$WORK/err" ||
    fail "unknown block: $(cat "$WORK/err")"
echo "lkqedump: ok"
