#!/usr/bin/env bash
# Runs one test program for CTest. LeakSanitizer's own tracer thread can crash at exit on a loaded machine
# ("Tracer caught signal", "LeakSanitizer has encountered a fatal error") after every test has passed: that says
# nothing about the code under test, so such a run is repeated once. A failed test or a leak report never is.
set -u
case " $* " in
    *" --gtest_list_tests "*) exec "$@" ;;
esac
out=$(mktemp "${TMPDIR:-/tmp}/lk-test.XXXXXX") || exec "$@"
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
if [ "$rc" -ne 0 ] \
    && grep -q "LeakSanitizer has encountered a fatal error" "$out" \
    && ! grep -q "detected memory leaks" "$out" \
    && ! grep -qF "[  FAILED  ]" "$out"; then
    echo "test-launcher: the leak checker itself failed after the test ran; running it again" >&2
    "$@"
    rc=$?
fi
exit "$rc"
