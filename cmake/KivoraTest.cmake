# kivora_add_test(<name> SOURCES <files...> [LIBS <targets...>] [TSAN] [QT])
#
# Builds a GoogleTest program and registers each of its tests with CTest.
#   TSAN  the test exercises threaded code: it is also run in the ThreadSanitizer build, where only
#         tests marked TSAN are built and registered.
#   QT    the test creates Qt objects with a display (every test runs on the offscreen platform).
include(GoogleTest)

# Qt wants a private runtime folder; tests get one of their own inside the build tree.
set(KIVORA_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${KIVORA_TEST_RUNTIME_DIR})
file(CHMOD ${KIVORA_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(kivora_add_test name)
  cmake_parse_arguments(KT "TSAN;QT" "" "SOURCES;LIBS" ${ARGN})
  if(KIVORA_TSAN AND NOT KT_TSAN)
    return()
  endif()
  add_executable(${name} ${KT_SOURCES})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  # Helpers every test may use (temporary folders, deterministic input damage).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The environment is given through a launcher (env), because list-valued test properties lose
  # all but their first entry on their way through test discovery.
  set(launcher /usr/bin/env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
      XDG_RUNTIME_DIR=${KIVORA_TEST_RUNTIME_DIR} KIVORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR})
  if(KIVORA_TSAN)
    list(APPEND launcher "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300)
endfunction()
