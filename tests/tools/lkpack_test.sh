#!/usr/bin/env bash
# The packing tool over game folders: usage on wrong arguments, one progress line per package and its file for
# the sample, and a clear error with a non-zero exit for a package that can not be written.
set -u
LKPACK="$1"
SAMPLE="$2"
LKVIDEOGEN="$3"
# shellcheck source=tool_test_env.sh
source "$(dirname "$0")/tool_test_env.sh"

"$LKPACK" >"$WORK/out" 2>"$WORK/err"
[ $? -eq 2 ] || fail "no arguments: exit code 2 expected"
grep -q "^usage: lkpack" "$WORK/err" || fail "no usage text: $(cat "$WORK/err")"
"$LKPACK" --bogus a b >/dev/null 2>"$WORK/err"
[ $? -eq 2 ] || fail "unknown option: exit code 2 expected"

cp -r "$SAMPLE" "$WORK/game"
# The videos' package holds the videos the build draws into the game folder.
"$LKVIDEOGEN" "$WORK/game/assets/video.col" || fail "drawing the videos"
# A PVR picture in the package (2 x 2, ARGB 8888, two opaque pixels): its alpha mask comes from the loaded texture.
u32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
{
    printf "$(u32 52)$(u32 2)$(u32 2)$(u32 0)$(u32 5)$(u32 16)$(u32 32)$(u32 0)$(u32 0)$(u32 0)$(u32 0)PVR!$(u32 1)"
    printf "$(u32 0xFF000000)$(u32 0)$(u32 0)$(u32 0xFF000000)"
} >"$WORK/game/assets/main.col/emblem.pvr"
[ "$(stat -c %s "$WORK/game/assets/main.col/emblem.pvr")" -eq 68 ] || fail "the PVR fixture is not 68 bytes"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Image id="emblem_pvr"><profile id="cp" file="emblem.pvr"/><profile id="ru" file="emblem.pvr"/></Image>' >"$WORK/game/assets/main.col/emblem_pvr.xml"
sed -i 's|<res id="logo"/>|<res id="logo"/><res id="emblem_pvr"/>|' "$WORK/game/assets/main.col/collection.xml"
sed -i 's|<res id="logo" collection="main"/>|<res id="logo" collection="main"/><res id="emblem_pvr" collection="main"/>|' \
    "$WORK/game/packages/main_package.xml"
"$LKPACK" "$WORK/game" "$WORK/packed" >"$WORK/out" 2>"$WORK/err" || fail "sample: $(cat "$WORK/out" "$WORK/err")"
[ "$(grep -c '^lkpack: ' "$WORK/out")" -eq "$(ls "$WORK/game/packages/"*.xml | wc -l)" ] ||
    fail "one line per package expected: $(cat "$WORK/out")"
grep -q "packages/main_package.xml -> .*/packed/main_package.pkg" "$WORK/out" || fail "progress: $(cat "$WORK/out")"
grep -q "packages/video_package.xml -> .*/packed/video_package.pkg" "$WORK/out" || fail "videos: $(cat "$WORK/out")"
head -c 4 "$WORK/packed/main_package.pkg" | od -An -tx1 | grep -q "4c 4b 47 03" || fail "no LKG package written"
grep -q "emblem_pvr" "$WORK/packed/main_package.pkg" || fail "the PVR picture is not packed"
! grep -q "Can not create alphamask bindump" "$WORK/packed/lkpack.lklog" || fail "masks: $(cat "$WORK/packed/lkpack.lklog")"

# A package whose name is not a file name: refused, nothing written beside or above the output folder.
sed 's/id="main_package"/id="..\/escaped"/' "$SAMPLE/packages/main_package.xml" >"$WORK/game/packages/bad.xml"
"$LKPACK" "$WORK/game" "$WORK/packed2" cp >"$WORK/out" 2>"$WORK/err"
[ $? -eq 1 ] || fail "bad package: exit code 1 expected"
grep -q "packing 'packages/bad.xml' failed (0x80000004)" "$WORK/err" || fail "no error line: $(cat "$WORK/err")"
grep -q "main_package.pkg" "$WORK/out" || fail "the other package is still packed: $(cat "$WORK/out")"
[ ! -e "$WORK/escaped.pkg" ] || fail "a file was written outside the output folder"
grep -q "is not a single file name" "$WORK/packed2/lkpack.lklog" || fail "the log lacks the reason"

"$LKPACK" "$WORK/nothing" "$WORK/packed3" >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "missing game folder: exit code 1 expected"
grep -q "is not a folder" "$WORK/err" || fail "missing game folder: $(cat "$WORK/err")"
echo "lkpack: ok"
