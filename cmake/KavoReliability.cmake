# Reliability: the fault-injection tests drive the built program, and the
# fuzzers of the pure rules build on demand.

# Tests that start the real program (every test under tests/faults/, and the
# start-up tests of the app) get its path and build it first.
if(KAVO_BUILD_TESTS)
  set(KAVO_FAULT_TESTS faults_tst_concurrentedits faults_tst_crash faults_tst_faultround
                       faults_tst_hostilefiles faults_tst_hostileinput)
  set(KAVO_PROGRAM_TESTS app_tst_brokenpipe app_tst_commandline app_tst_instance app_tst_startatlogin
                         app_tst_once ${KAVO_FAULT_TESTS})
  foreach(target ${KAVO_PROGRAM_TESTS})
    target_compile_definitions(${target} PRIVATE KAVO_BINARY="$<TARGET_FILE:kavo>")
    add_dependencies(${target} kavo)
  endforeach()
  # The fault tests are the slow ones: `ctest -LE faults` is the quick loop.
  set_property(TEST ${KAVO_FAULT_TESTS} APPEND PROPERTY LABELS faults)
endif()

# libFuzzer targets, one per fuzz/fuzz_<name>.cpp, with AddressSanitizer and
# UndefinedBehaviorSanitizer. Needs clang:
#   cmake -S . -B build-fuzz -G Ninja -DKAVO_FUZZ=ON -DKAVO_BUILD_TESTS=OFF \
#         -DCMAKE_CXX_COMPILER=clang++-14
# fuzz/run.sh does that and runs them.
option(KAVO_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(KAVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KAVO_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  set(KAVO_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
  # The code under test is instrumented for coverage; only the fuzzers get libFuzzer's main.
  target_compile_options(kavo_core PRIVATE -fsanitize=fuzzer-no-link ${KAVO_FUZZ_SANITIZERS})
  set(KAVO_FUZZERS fuzz/fuzz_datedname.cpp fuzz/fuzz_hostpath.cpp fuzz/fuzz_hours.cpp fuzz/fuzz_picturescan.cpp fuzz/fuzz_sizetext.cpp fuzz/fuzz_targetpath.cpp)
  set(KAVO_FUZZ_TARGETS)
  foreach(fuzz_source ${KAVO_FUZZERS})
    get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
    add_executable(${fuzz_name} ${fuzz_source})
    # tests/ for support/referencescan.h: the picture scan's fuzzer compares against it.
    target_include_directories(${fuzz_name} PRIVATE fuzz tests)
    target_compile_options(${fuzz_name} PRIVATE -fsanitize=fuzzer ${KAVO_FUZZ_SANITIZERS})
    target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer ${KAVO_FUZZ_SANITIZERS})
    target_link_libraries(${fuzz_name} PRIVATE kavo_core)
    list(APPEND KAVO_FUZZ_TARGETS ${fuzz_name})
  endforeach()
  add_custom_target(fuzzers DEPENDS ${KAVO_FUZZ_TARGETS})
endif()
