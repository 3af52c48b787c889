# Sourced by the tool tests: a work folder removed at exit, private data and runtime folders in it, and fail().
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; exit 1; }

# The tool run without arguments exits with 2 and prints its usage.
expect_usage() {
    "$1" >/dev/null 2>"$WORK/err"
    [ $? -eq 2 ] || fail "no arguments: exit code 2 expected"
    grep -q "^usage: $(basename "$1")" "$WORK/err" || fail "no usage text: $(cat "$WORK/err")"
}
