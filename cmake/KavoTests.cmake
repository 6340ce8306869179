# Every tests/<folder>/tst_<name>.cpp is one test program. Tests of rules and
# platform classes (tests/platform, tests/schedule, tests/*/rules) link
# kavo_core only; the others link the windows.
set(KAVO_TEST_SUPPORT
  tests/support/foreignlock.h
  tests/support/hostfiles.cpp
  tests/support/hostfiles.h
  tests/support/httpserver.cpp
  tests/support/httpserver.h
  tests/support/mouse.h
  tests/support/referencescan.h
  tests/support/sandbox.cpp
  tests/support/sandbox.h
  tests/support/schedulerows.h
  tests/support/syscallfault.cpp
  tests/support/syscallfault.h)
add_library(kavo_test_support STATIC ${KAVO_TEST_SUPPORT})
target_include_directories(kavo_test_support PUBLIC tests src)
target_link_libraries(kavo_test_support PUBLIC kavo_core Qt6::Test Qt6::Network)

set(KAVO_TESTS
  tests/app/tst_brokenpipe.cpp
  tests/app/tst_commandline.cpp
  tests/app/tst_instance.cpp
  tests/app/tst_once.cpp
  tests/app/tst_road.cpp
  tests/app/tst_startatlogin.cpp
  tests/dropbar/tst_drop.cpp
  tests/dropbar/tst_dropbar.cpp
  tests/dropbar/tst_narrowscreen.cpp
  tests/dropbar/tst_offsetscreen.cpp
  tests/dropbar/tst_widescreen.cpp
  tests/engine/rules/tst_missedhours.cpp
  tests/engine/rules/tst_picturescan.cpp
  tests/engine/rules/tst_regressions.cpp
  tests/engine/rules/tst_texts.cpp
  tests/engine/tst_round.cpp
  tests/engine/tst_scheduler.cpp
  tests/entry/tst_aftersaveprompt.cpp
  tests/entry/tst_newgallerywindow.cpp
  tests/faults/tst_concurrentedits.cpp
  tests/faults/tst_crash.cpp
  tests/faults/tst_faultround.cpp
  tests/faults/tst_hostilefiles.cpp
  tests/faults/tst_hostileinput.cpp
  tests/maintenance/tst_updategallerywindow.cpp
  tests/mainwindow/tst_mainwindow.cpp
  tests/mainwindow/tst_rounds.cpp
  tests/mainwindow/tst_status.cpp
  tests/mainwindow/tst_transfer.cpp
  tests/notices/tst_messagewindow.cpp
  tests/notices/tst_quickhelp.cpp
  tests/notices/tst_startnotice.cpp
  tests/pickers/rules/tst_targetpath.cpp
  tests/pickers/rules/tst_webaddress.cpp
  tests/pickers/tst_folders.cpp
  tests/pickers/tst_selectors.cpp
  tests/pickers/tst_targetfiledialog.cpp
  tests/platform/tst_clock.cpp
  tests/platform/tst_database.cpp
  tests/platform/tst_display.cpp
  tests/platform/tst_files.cpp
  tests/platform/tst_filesystem.cpp
  tests/platform/tst_inet.cpp
  tests/platform/tst_inetbatch.cpp
  tests/platform/tst_pathtext.cpp
  tests/platform/tst_settings.cpp
  tests/schedule/tst_hours.cpp
  tests/schedule/tst_ownfiles.cpp
  tests/schedule/tst_schedule.cpp
  tests/windows/tst_registry.cpp)
foreach(test_source ${KAVO_TESTS})
  set(test_source ${CMAKE_SOURCE_DIR}/${test_source})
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
