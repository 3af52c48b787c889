#!/usr/bin/env bash
# The test launcher on fake test programs: a crash of the leak checker's tracer alone is run again once; a failed
# test, a leak report, another fatal error of the checker or a second crash is reported as it is.
set -u
launcher=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A fake test: prints what the first run says and exits with its code; later runs print "again" and exit 0.
fake() {
    cat >"$work/fake" <<FAKE
#!/usr/bin/env bash
if [ -e "$work/ran" ]; then echo again; exit 0; fi
touch "$work/ran"
printf '%b' "$1"
exit $2
FAKE
    chmod +x "$work/fake"
    rm -f "$work/ran"
}

# case: first output, first code, expected launcher code, expected number of runs
check() {
    local name=$1 text=$2 code=$3 want_rc=$4 want_runs=$5
    fake "$text" "$code"
    "$launcher" "$work/fake" >"$work/out" 2>&1
    local rc=$? runs=1
    grep -q '^again$' "$work/out" && runs=2
    if [ "$rc" -ne "$want_rc" ] || [ "$runs" -ne "$want_runs" ]; then
        echo "FAIL $name: exit $rc after $runs run(s), expected exit $want_rc after $want_runs"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

tracer='[  PASSED  ] 1 test.\nTracer caught signal 11: addr=0x1668 pc=0x1 sp=0x2\n==1==LeakSanitizer has encountered a fatal error.\n'
check "passing test" '[  PASSED  ] 1 test.\n' 0 0 1
check "leak checker crash" "$tracer" 1 0 2
check "failed test" '[  FAILED  ] A.B\n' 1 1 1
check "failed test and leak checker crash" "[  FAILED  ] A.B\n$tracer" 1 1 1
check "leak report" '==1==ERROR: LeakSanitizer: detected memory leaks\n==1==LeakSanitizer has encountered a fatal error.\n' 23 23 1
check "other crash" 'Segmentation fault\n' 139 139 1
# The checker's other fatal errors are results: threads it could not stop, a run under ptrace.
check "checker without its tracer crash" '[  PASSED  ] 1 test.\n==1==LeakSanitizer has encountered a fatal error.\n==1==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)\n' 1 1 1

# A second crash of the leak checker is reported, not retried again.
cat >"$work/always" <<'FAKE'
#!/usr/bin/env bash
echo run >>"$(dirname "$0")/count"
echo "Tracer caught signal 11: addr=0x1668 pc=0x1 sp=0x2"
echo "==1==LeakSanitizer has encountered a fatal error."
exit 1
FAKE
chmod +x "$work/always"
"$launcher" "$work/always" >/dev/null 2>&1
rc=$?
if [ "$rc" -ne 1 ] || [ "$(wc -l <"$work/count")" -ne 2 ]; then
    echo "FAIL repeated crash: exit $rc after $(wc -l <"$work/count") run(s), expected exit 1 after 2"
    failures=$((failures + 1))
fi

# Test discovery passes straight through.
printf '#!/usr/bin/env bash\necho "$@"\n' >"$work/list"
chmod +x "$work/list"
if [ "$("$launcher" "$work/list" --gtest_list_tests)" != "--gtest_list_tests" ]; then
    echo "FAIL discovery: arguments not passed through"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "test launcher: all cases passed"
exit $((failures > 0))
