#!/usr/bin/env bash
# Builds a libFuzzer target from the given sources and runs it for a bounded time.
# Usage: run_fuzz.sh <source dir> <work dir> <seconds> <name> <sources...>
# Exits 77 (skipped) when clang++ with the fuzzer runtime is not available.
set -euo pipefail
src_dir=$1
work_dir=$2
seconds=$3
name=$4
shift 4

if ! command -v clang++ >/dev/null 2>&1; then
    echo "run_fuzz: clang++ not found, skipping ${name}"
    exit 77
fi
mkdir -p "${work_dir}/${name}_corpus"
bin="${work_dir}/${name}"
sources=()
for s in "$@"; do sources+=("${src_dir}/${s}"); done
if ! clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"${src_dir}/src" "${sources[@]}" -o "${bin}" 2>"${work_dir}/${name}_build.log"; then
    if grep -q "libclang_rt.fuzzer\|cannot find.*fuzzer" "${work_dir}/${name}_build.log"; then
        echo "run_fuzz: no libFuzzer runtime, skipping ${name}"
        exit 77
    fi
    cat "${work_dir}/${name}_build.log"
    exit 1
fi
# Seed inputs live beside the target, when there are any.
seeds=()
[ -d "${src_dir}/tests/fuzz/${name}_seeds" ] && seeds+=("${src_dir}/tests/fuzz/${name}_seeds")
"${bin}" -max_total_time="${seconds}" -max_len=4096 -timeout=10 -print_final_stats=1 \
    "${work_dir}/${name}_corpus" "${seeds[@]}" 2>&1 | tail -n 20
exit "${PIPESTATUS[0]}"
