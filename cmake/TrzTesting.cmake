# GoogleTest through CTest. Every test runs with the offscreen Qt platform, so
# widget tests need no display and never depend on the caller's environment.
enable_testing()
find_package(GTest REQUIRED)

set(TRZ_TEST_ENVIRONMENT
    QT_QPA_PLATFORM=offscreen
    TRZ_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    TRZ_BINARY_DIR=${CMAKE_BINARY_DIR}
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0)

# trz_add_gtest(<name> SOURCES <files...> [LIBRARIES <libs...>] [QT] [TIMEOUT <s>] [COST <s>] [SHARDS <n>] [LABELS <l...>])
# QT links the main that creates a QApplication (for widgets and event loops);
# otherwise GoogleTest's own main is used.
#
# The program is one CTest test that runs all its cases in one process, as
# it runs by hand: a process per case would start the sanitizers, the
# libraries and Qt again for each of some 1600 cases, which took most of the
# suite's processor time. A program that mostly waits for its peers and runs
# for minutes is split into SHARDS tests (<name>.1 ... <name>.<n>, each a
# share of its cases by GoogleTest's sharding), so that its waiting overlaps
# the rest of the suite instead of ending it alone.
#
# COST is about how many whole seconds the program (each shard) runs in the
# suite on two cores (give it once a program runs 10 s or more); it lets
# CTest start the long programs first and sets the default TIMEOUT, what a
# test may take: six times COST, never below 300 s. Eight busy cores running
# the suite beside another build were seen to run a processor-bound program
# up to five times slower than two quiet cores; a hung case still shows
# within minutes instead of a quarter of an hour. A program that mostly
# waits is slowed less by load, and gives its own TIMEOUT.
# One case: <name> --gtest_filter=<Suite.Case>.
function(trz_add_gtest name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT;COST;SHARDS" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  if(NOT ARG_TIMEOUT)
    math(EXPR ARG_TIMEOUT "6 * ${ARG_COST}")
  endif()
  if(ARG_TIMEOUT LESS 300)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE trz_qtest_main GTest::gtest GTest::gmock ${ARG_LIBRARIES})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${ARG_LIBRARIES})
  endif()
  # The test environment goes in front of the program through env, also
  # when the program is run by add_test below.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${TRZ_TEST_ENVIRONMENT}")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST} LABELS "${ARG_LABELS}")
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}.${number} COMMAND ${name})
    set_tests_properties(${name}.${number} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST} LABELS "${ARG_LABELS}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
