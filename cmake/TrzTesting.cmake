# GoogleTest through CTest. Every test runs with the offscreen Qt platform, so
# widget tests need no display and never depend on the caller's environment.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

set(TRZ_TEST_ENVIRONMENT
    QT_QPA_PLATFORM=offscreen
    TRZ_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    TRZ_BINARY_DIR=${CMAKE_BINARY_DIR}
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0)

# trz_add_gtest(<name> SOURCES <files...> [LIBRARIES <libs...>] [QT] [TIMEOUT <s>] [LABELS <l...>])
# QT links the main that creates a QApplication (for widgets and event loops);
# otherwise GoogleTest's own main is used.
function(trz_add_gtest name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE trz_qtest_main GTest::gtest GTest::gmock ${ARG_LIBRARIES})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${ARG_LIBRARIES})
  endif()
  # gtest_discover_tests flattens a PROPERTIES list, so a multi-entry
  # ENVIRONMENT falls apart there. The test environment goes in front of the
  # program instead, through env, for the listing and for every test run.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${TRZ_TEST_ENVIRONMENT}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()
