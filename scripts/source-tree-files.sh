#!/usr/bin/env bash
# Lists every file of the source tree (less .git and the build folders) with its size and time, so that a run of
# the tests can be checked for files it wrote, changed or removed among the sources.
#   source-tree-files.sh save <source folder> <list>    writes the list
#   source-tree-files.sh check <source folder> <list>   fails, naming them, when files differ from the list
set -euo pipefail
mode=$1 src=$2 list=$3
now() {
    find "$src" \( -path "$src/.git" -o -path "$src/build*" \) -prune -o -type f -printf '%P %s %T@\n' | LC_ALL=C sort
}
case "$mode" in
save) now >"$list" ;;
check)
    if ! changed=$(diff <(cat "$list") <(now)); then
        echo "The tests changed files of the source tree (< before, > after):"
        echo "$changed"
        exit 1
    fi
    ;;
*) echo "usage: $0 save|check <source folder> <list>" >&2; exit 2 ;;
esac
