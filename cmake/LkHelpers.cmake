# The warnings our own code is held to; the test build turns them into errors.
set(LK_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
if(LK_WERROR)
    list(APPEND LK_WARNINGS -Werror)
endif()

# One static library per subsystem folder: every .cpp below src/<dir> belongs to it, except the
# sub-folders named after EXCLUDE (they form libraries of their own).
function(lk_add_library name dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.c)
    foreach(_ex IN LISTS ARG_EXCLUDE)
        list(FILTER _srcs EXCLUDE REGEX "/src/${dir}/${_ex}/")
    endforeach()
    if(NOT _srcs)
        # A subsystem whose folder is still empty: an empty library keeps the link lines stable.
        set(_empty ${CMAKE_BINARY_DIR}/empty/${name}.cpp)
        file(WRITE ${_empty} "")
        set(_srcs ${_empty})
    endif()
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${LK_WARNINGS})
endfunction()

# One test executable per library, from its folder under tests/ (less the sub-folders named after EXCLUDE, which
# belong to libraries of their own); each GoogleTest case becomes a CTest test, stopped after TIMEOUT seconds (120
# unless given). LIBS are what it links.
function(lk_add_test name dir)
    cmake_parse_arguments(ARG "" "TIMEOUT" "EXCLUDE;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
    foreach(_ex IN LISTS ARG_EXCLUDE)
        list(FILTER _srcs EXCLUDE REGEX "/tests/${dir}/${_ex}/")
    endforeach()
    add_executable(${name} ${_srcs})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE ${LK_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE LK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                               LK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    # The environment goes on the test's command line: a list given to gtest_discover_tests as the ENVIRONMENT
    # property is cut at its first semicolon, and only its first variable would reach the tests.
    # SDL finds game controllers without libudev here: SDL loads libudev with its game controller subsystem (the
    # analog cursor asks for a stick every frame), and the sanitizer misreads the size of libudev's dynamic TLS
    # block (LSAN_OPTIONS=log_threads=1 shows "DTLS 13 at 0x17c4-0x18000028c6"); the leak check at exit then
    # scans that range and its tracer crashes ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal
    # error") after every test passed. No test needs udev's hot-plug events. SDL's HIDAPI layer still opens
    # libudev when the game controllers start, and other late-opened libraries have dynamic TLS too: the same
    # misread ("DTLS 14 at 0x19fa-0x1800002afc") came back as the layout of a run would have it. The sanitizer's
    # tracking of dynamic TLS blocks (its __tls_get_addr interception) is what misreads them, so it is off.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "env;SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_JOYSTICK_DISABLE_UDEV=1;ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT} FIXTURES_REQUIRED source_tree)
endfunction()

# A benchmark program: bench/<name>.cpp, or a folder bench/<name>/.
function(lk_add_bench name)
    if(EXISTS ${CMAKE_SOURCE_DIR}/bench/${name})
        file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp)
    else()
        set(_srcs ${CMAKE_SOURCE_DIR}/bench/${name}.cpp)
    endif()
    add_executable(bench_${name} ${_srcs})
    target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(bench_${name} PRIVATE ${ARGN})
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# A libFuzzer target: tests/fuzz/<name>.cpp linked with the given libraries, seed inputs in tests/fuzz/<name>_seeds.
# The fuzz build (LK_FUZZ) makes the program; the test build, given that build's folder (LK_FUZZ_DIR), runs it for
# LK_FUZZ_SECONDS from the seeds, new inputs going to a corpus folder of its own.
function(lk_add_fuzzer name)
    set(_seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}_seeds)
    if(NOT IS_DIRECTORY ${_seeds})
        message(FATAL_ERROR "fuzz target ${name}: no seed corpus ${_seeds}")
    endif()
    if(LK_FUZZ)
        add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.cpp)
        target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
        target_compile_options(fuzz_${name} PRIVATE ${LK_WARNINGS})
        target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        add_dependencies(lk_fuzzers fuzz_${name})
    elseif(LK_FUZZ_DIR)
        set(_work ${CMAKE_BINARY_DIR}/fuzz/${name})
        file(MAKE_DIRECTORY ${_work}/corpus)
        # The first folder receives new inputs, so the checked-in seeds stay as they are; crashes land in _work.
        add_test(NAME fuzz_${name}
            COMMAND ${LK_FUZZ_DIR}/fuzz/fuzz_${name} -max_total_time=${LK_FUZZ_SECONDS} -timeout=10
                    -print_final_stats=1 -artifact_prefix=${_work}/ ${_work}/corpus ${_seeds})
        math(EXPR _timeout "${LK_FUZZ_SECONDS} + 120")
        # A high cost starts the fuzz targets first, so that they run beside the unit tests.
        set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT ${_timeout} COST 10000
            ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
    endif()
endfunction()
