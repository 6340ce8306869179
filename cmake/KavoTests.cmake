# Every tests/<folder>/tst_<name>.cpp is one test program. Tests of rules and
# platform classes (tests/platform, tests/schedule, tests/*/rules) link
# kavo_core only; the others link the windows.
file(GLOB KAVO_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp tests/support/*.h)
add_library(kavo_test_support STATIC ${KAVO_TEST_SUPPORT})
target_include_directories(kavo_test_support PUBLIC tests src)
target_link_libraries(kavo_test_support PUBLIC kavo_core Qt6::Test Qt6::Network)

file(GLOB_RECURSE KAVO_TESTS CONFIGURE_DEPENDS tests/*/tst_*.cpp)
foreach(test_source ${KAVO_TESTS})
  get_filename_component(test_name ${test_source} NAME_WE)
  get_filename_component(test_dir ${test_source} DIRECTORY)
  get_filename_component(test_folder ${test_dir} NAME)
  file(RELATIVE_PATH test_rel ${CMAKE_SOURCE_DIR}/tests ${test_dir})
  string(REPLACE "/" "_" test_prefix ${test_rel})
  set(target ${test_prefix}_${test_name})
  add_executable(${target} ${test_source})
  if(test_folder STREQUAL "platform" OR test_folder STREQUAL "schedule" OR test_folder STREQUAL "rules"
     OR test_folder STREQUAL "engine")
    target_link_libraries(${target} PRIVATE kavo_test_support)
  else()
    target_link_libraries(${target} PRIVATE kavo_test_support kavo_windows)
  endif()
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 300)
endforeach()
