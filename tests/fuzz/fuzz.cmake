# A libFuzzer target run for a bounded time as a CTest test. It is compiled by the script with clang++ straight
# from the listed sources (paths relative to the source root); the test is skipped when clang is missing.
function(lk_add_fuzz_test name seconds)
    add_test(NAME fuzz_${name}
        COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/fuzz
                ${seconds} ${name} ${ARGN})
    set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endfunction()
