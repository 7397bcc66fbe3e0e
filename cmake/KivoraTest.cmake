# kivora_add_test(<name> SOURCES <files...> [LIBS <targets...>] [TSAN] [QT] [OPTIMIZED] [SHARDS <n>])
#
# Builds a GoogleTest program and registers it with CTest as one entry that runs all its cases.
#   TSAN  the test exercises threaded code: it is also run in the ThreadSanitizer build, where only
#         tests marked TSAN are built and registered.
#   QT    the test creates Qt objects with a display (every test runs on the offscreen platform).
#   OPTIMIZED  the test's own code computes much (reference scans over full rings): in the
#         sanitizer trees it is compiled like the code under test, not at -O0.
#   SHARDS n  the program's cases are split into n CTest entries (<name>-<k>of<n>, GoogleTest's
#         sharding) that run side by side: for a program whose cases take long in all.
#
# Every test program joins the target `kivora_tests`, which builds the test programs and exactly
# what they need (libraries, helper programs, the program folder's data) and nothing else: the
# test command builds that target, so programs and benchmarks that no test uses cost it nothing.
# Each test program is a unity build (its sources compiled as one translation unit) and reuses a
# precompiled header of GoogleTest, GoogleMock (and Qt for QT tests; cmake/KivoraPch.cmake), so
# those are parsed once per tree, not once per file.

# Qt wants a private runtime folder; tests get one of their own inside the build tree.
set(KIVORA_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${KIVORA_TEST_RUNTIME_DIR})
file(CHMOD ${KIVORA_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# Each test program's temporary folder (TMPDIR) lies under test-scratch/, emptied and checked
# by the runner; each program's case results go to test-results/.
set(KIVORA_TEST_SCRATCH_DIR ${CMAKE_BINARY_DIR}/test-scratch)
set(KIVORA_TEST_RESULTS_DIR ${CMAKE_BINARY_DIR}/test-results)
# The result files a full run writes, one line "<result file name> <program>" each, read by
# scripts/test-report.py to name a program that wrote none (it crashed or did not run).
set(KIVORA_TEST_RESULTS_LIST ${CMAKE_BINARY_DIR}/test-results.list)
file(WRITE ${KIVORA_TEST_RESULTS_LIST} "")

if(NOT TARGET kivora_tests)
  add_custom_target(kivora_tests)
endif()

function(kivora_add_test name)
  cmake_parse_arguments(KT "TSAN;QT;OPTIMIZED" "SHARDS" "SOURCES;LIBS" ${ARGN})
  if(KIVORA_TSAN AND NOT KT_TSAN)
    return()
  endif()
  add_executable(${name} ${KT_SOURCES})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  # Helpers every test may use (temporary folders, deterministic input damage).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE 0)
  # GoogleTest fixtures in anonymous namespaces are fine in one program, also when its sources are
  # joined into one unit.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage -fPIC)
  if(NOT KT_OPTIMIZED)
    target_compile_options(${name} PRIVATE ${KIVORA_TEST_CODE_OPTIONS})
  endif()
  if(KT_QT)
    # Event watchers of the tests look at events that worker threads posted.
    target_link_libraries(${name} PRIVATE kivora_events)
  endif()
  # The shared precompiled headers are made with the test code's options; an optimised program
  # of the sanitizer trees parses its headers itself.
  if(KT_OPTIMIZED AND KIVORA_TEST_CODE_OPTIONS)
  elseif(KT_QT)
    kivora_use_test_pch(${name} QT)
  else()
    kivora_use_test_pch(${name} PLAIN)
  endif()
  add_dependencies(kivora_tests ${name})
  # One CTest entry per test program: the program runs all its cases in one process, so Qt, the
  # drive-type databases and the sanitizers start once per program instead of once per case. The
  # runner gives the program a temporary folder of its own and fails it when something is left in
  # there; GoogleTest writes each case's result to test-results/<program>.xml, from which
  # scripts/test-report.py lists every case. A failure names its case in the program's output.
  # The printer list comes from a print server socket that does not exist: without it every
  # program start asks the network for a print server and may wait for it (up to 250 ms a query).
  set(env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
      XDG_RUNTIME_DIR=${KIVORA_TEST_RUNTIME_DIR} KIVORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      CUPS_SERVER=${KIVORA_TEST_RUNTIME_DIR}/no-print-server)
  if(KIVORA_TSAN)
    list(APPEND env
         "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp")
  endif()
  if(NOT KT_SHARDS)
    set(KT_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${KT_SHARDS})
    if(KT_SHARDS EQUAL 1)
      set(entry ${name})
      set(shard_env)
    else()
      set(entry ${name}-${shard}of${KT_SHARDS})
      math(EXPR index "${shard} - 1")
      set(shard_env GTEST_TOTAL_SHARDS=${KT_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${entry}
             COMMAND /usr/bin/env ${env} ${shard_env}
                     bash ${CMAKE_SOURCE_DIR}/scripts/run-test-program.sh
                     ${KIVORA_TEST_SCRATCH_DIR}/${entry} ${KIVORA_TEST_RESULTS_DIR}/${entry}.xml
                     $<TARGET_FILE:${name}>)
    set_tests_properties(${entry} PROPERTIES TIMEOUT 1500)
    file(APPEND ${KIVORA_TEST_RESULTS_LIST} "${entry}.xml ${name}\n")
  endforeach()
endfunction()

# kivora_test_support(<name> SOURCES <files...> [LIBS <targets...>])
#
# A helper shared by several test programs (a fake transport, a set of test databases): built once
# as a static library instead of once per test program that uses it.
function(kivora_test_support name)
  cmake_parse_arguments(KS "" "" "SOURCES;LIBS" ${ARGN})
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} STATIC ${KS_SOURCES})
  target_link_libraries(${name} PUBLIC ${KS_LIBS} GTest::gmock GTest::gtest Threads::Threads)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/support)
endfunction()

# kivora_test_program_folder(<tests...> [INCLUDES <dirs...>] [DEFINITIONS <defs...>] [DEPENDS <targets...>])
#
# For test programs that run against the built program folder: each named program that this build
# has (the ThreadSanitizer build leaves out those not marked TSAN) learns the folder as
# KIVORA_TEST_PROGRAM_DIR, gets the include folders and definitions given, and is built after the
# folder's databases and the targets given.
function(kivora_test_program_folder)
  cmake_parse_arguments(KF "" "" "INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  foreach(t ${KF_UNPARSED_ARGUMENTS})
    if(NOT TARGET ${t})
      continue()
    endif()
    if(KF_INCLUDES)
      target_include_directories(${t} PRIVATE ${KF_INCLUDES})
    endif()
    target_compile_definitions(${t} PRIVATE KIVORA_TEST_PROGRAM_DIR="${KIVORA_PROGRAM_DIR}" ${KF_DEFINITIONS})
    # data/ joins the build after the programs: its targets are named before they exist.
    add_dependencies(${t} kivora_databases ${KF_DEPENDS})
  endforeach()
endfunction()

# kivora_add_check(<name> COMMAND <command...> [DEPENDS <targets...>])
#
# A check that is no GoogleTest program (a script over the sources or the built program): one CTest
# entry run like a test program (scripts/run-test-program.sh: its own TMPDIR, its cases' results
# as GoogleTest XML, listed for scripts/test-report.py). The command takes --gtest_output=xml:<file>.
# The targets given join `kivora_tests`. Only in the trees that run every test, not under TSAN.
function(kivora_add_check name)
  cmake_parse_arguments(KC "" "" "COMMAND;DEPENDS" ${ARGN})
  if(KIVORA_TSAN)
    return()
  endif()
  add_test(NAME ${name}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/run-test-program.sh
                   ${KIVORA_TEST_SCRATCH_DIR}/${name} ${KIVORA_TEST_RESULTS_DIR}/${name}.xml ${KC_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  file(APPEND ${KIVORA_TEST_RESULTS_LIST} "${name}.xml ${name}\n")
  if(KC_DEPENDS)
    add_dependencies(kivora_tests ${KC_DEPENDS})
  endif()
endfunction()
