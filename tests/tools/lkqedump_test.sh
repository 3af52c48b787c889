#!/usr/bin/env bash
# The level data printer: the sample's level folder prints the reviewed dump and writes the golden bytes, the bytes
# read back print the same, and a cut file or a broken level fails with its reason and a non-zero exit.
set -u
LKQEDUMP="$1"
SOURCE="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; exit 1; }

"$LKQEDUMP" >/dev/null 2>"$WORK/err"
[ $? -eq 2 ] || fail "no arguments: exit code 2 expected"
grep -q "^usage: lkqedump" "$WORK/err" || fail "no usage text"

"$LKQEDUMP" -o "$WORK/demo.qst" "$SOURCE/data/sample/levels/demo" >"$WORK/out" || fail "the sample level does not compile"
diff "$WORK/out" "$SOURCE/tests/data/qe/demo_level.txt" || fail "the dump differs from the reviewed one"
cmp "$WORK/demo.qst" "$SOURCE/tests/data/qe/demo_level.qst" || fail "the bytes differ from the golden ones"
"$LKQEDUMP" "$WORK/demo.qst" >"$WORK/out2" || fail "the written bytes do not read back"
diff "$WORK/out" "$WORK/out2" || fail "the bytes read back print otherwise"
"$LKQEDUMP" --hex "$WORK/demo.qst" | grep -q "^00000000  51 53 54 02" || fail "no hex lines"

head -c 1000 "$WORK/demo.qst" >"$WORK/cut.qst"
"$LKQEDUMP" "$WORK/cut.qst" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "a cut file: exit code 1 expected"
grep -q "refused: level data of 7488 bytes in a file of 1000" "$WORK/err" || fail "cut file: $(cat "$WORK/err")"

cp -r "$SOURCE/data/sample/levels/demo" "$WORK/broken"
rm "$WORK/broken/scene_b.xml"
"$LKQEDUMP" "$WORK/broken" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "a broken level: exit code 1 expected"
grep -q "scene_b.xml: the scene file of \"scene_b\" cannot be read or parsed" "$WORK/err" || fail "broken level: $(cat "$WORK/err")"
echo "lkqedump: ok"
