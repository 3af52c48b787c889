# The fuzz build: the real libraries instrumented for libFuzzer, built by clang in a build folder of their own.
# A missing clang or libFuzzer runtime stops the configuration: the fuzz stage is never skipped in silence.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LK_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "
                        "(found ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER})")
endif()

# Checked on every configuration, so that a runtime installed later is found.
include(CheckCXXSourceCompiles)
unset(LK_HAVE_LIBFUZZER CACHE)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("
#include <cstddef>
#include <cstdint>
extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }" LK_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)
if(NOT LK_HAVE_LIBFUZZER)
    message(FATAL_ERROR "LK_FUZZ: ${CMAKE_CXX_COMPILER} cannot link a libFuzzer target with AddressSanitizer and "
                        "UndefinedBehaviorSanitizer; the runtime comes with libclang-rt-14-dev (scripts/install-deps.sh)")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# Builds every fuzz target and only the libraries they link.
add_custom_target(lk_fuzzers)
