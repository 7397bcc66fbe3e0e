# Precompiled headers shared by many targets: GoogleTest, GoogleMock and Qt are parsed once per
# build tree instead of once per test program or widget source. Each kind of consumer has a donor
# target built with the same kind of code (executable or library, with or without Qt), whose
# precompiled header the consumers reuse. A header that does not fit a consumer is simply read
# again by the compiler, so a mismatch costs time, never correctness.
#
#   kivora_use_test_pch(<target> <QT|PLAIN>)  a test program (called by kivora_add_test)
#   kivora_use_widgets_pch(<target>)          a static library of Qt widgets
#   kivora_use_core_pch(<target>)             a static library on QtCore without widgets

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)

set(KIVORA_PCH_SOURCE ${CMAKE_CURRENT_LIST_DIR}/pch/Empty.cpp)

add_executable(kivora_pch_test_plain EXCLUDE_FROM_ALL ${KIVORA_PCH_SOURCE})
target_link_libraries(kivora_pch_test_plain PRIVATE GTest::gmock GTest::gtest Threads::Threads)
target_precompile_headers(kivora_pch_test_plain PRIVATE
  <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <map> <memory> <thread> <mutex> <chrono> <functional>)

# Qt Test stays out, also as a link: it defines QT_TESTCASE_BUILDDIR per program, and a header
# made under one definition is refused under another.
add_executable(kivora_pch_test_qt EXCLUDE_FROM_ALL ${KIVORA_PCH_SOURCE})
target_link_libraries(kivora_pch_test_qt PRIVATE GTest::gmock GTest::gtest Threads::Threads Qt6::Widgets)
target_precompile_headers(kivora_pch_test_qt PRIVATE
  <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <map> <memory> <thread> <mutex> <chrono> <functional>
  <QtWidgets/QtWidgets>)

add_library(kivora_pch_widgets STATIC EXCLUDE_FROM_ALL ${KIVORA_PCH_SOURCE})
target_link_libraries(kivora_pch_widgets PRIVATE Qt6::Widgets)
target_precompile_headers(kivora_pch_widgets PRIVATE <QtWidgets/QtWidgets> <string> <vector> <map> <memory>)

add_library(kivora_pch_core STATIC EXCLUDE_FROM_ALL ${KIVORA_PCH_SOURCE})
target_link_libraries(kivora_pch_core PRIVATE Qt6::Core)
target_precompile_headers(kivora_pch_core PRIVATE <QtCore/QtCore> <string> <vector> <map> <memory> <mutex>
  <functional>)

# Test programs are compiled as position-independent code whether or not they link Qt (which asks
# for it), so that one precompiled header fits them all.
target_compile_options(kivora_pch_test_plain PRIVATE -fPIC ${KIVORA_TEST_CODE_OPTIONS})
target_compile_options(kivora_pch_test_qt PRIVATE -fPIC ${KIVORA_TEST_CODE_OPTIONS})

function(kivora_use_test_pch target kind)
  if(kind STREQUAL "QT")
    target_precompile_headers(${target} REUSE_FROM kivora_pch_test_qt)
  else()
    target_precompile_headers(${target} REUSE_FROM kivora_pch_test_plain)
  endif()
endfunction()

function(kivora_use_widgets_pch target)
  target_precompile_headers(${target} REUSE_FROM kivora_pch_widgets)
endfunction()

function(kivora_use_core_pch target)
  target_precompile_headers(${target} REUSE_FROM kivora_pch_core)
endfunction()
