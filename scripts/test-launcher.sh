#!/usr/bin/env bash
# Runs one test program for CTest, and runs it once more in one case only: LeakSanitizer's tracer crashed.
#
# Why that crash is not the code's: LeakSanitizer scans for leaks at exit from a tracer thread that stops every
# thread of /proc/self/task with ptrace and then reads their stacks, TLS and the modules' data, all inside that
# tracer. When the tracer itself takes a signal ("Tracer caught signal 11", then "LeakSanitizer has encountered
# a fatal error"), it read memory that went away under it: a thread still ending at exit (a detached thread, or
# one of the GL driver's workers torn down with its context) whose ranges were still listed, or the dynamic TLS
# of a driver unloaded before exit. Every test of the suite was seen to reach the leak check with its main thread
# alone (LSAN_OPTIONS=log_threads=1), ptrace works here, and the crash did not come back in thousands of runs on
# a loaded machine; it says nothing about the code under test. Every other fatal error of the checker (threads it could not stop, ptrace
# refused), a failed test and a leak report are the run's result and never repeated.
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
    && grep -q "Tracer caught signal [0-9]*:" "$out" \
    && grep -q "LeakSanitizer has encountered a fatal error" "$out" \
    && ! grep -q "detected memory leaks" "$out" \
    && ! grep -qF "[  FAILED  ]" "$out"; then
    echo "test-launcher: LeakSanitizer's tracer crashed after the tests ran; running them again" >&2
    "$@"
    rc=$?
fi
exit "$rc"
