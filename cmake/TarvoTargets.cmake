# Target functions of the project. Every library is static and sees src/ as
# its include root. A logic library links Qt Core only (plus what it names);
# windows libraries add Widgets. Qt's include root is shared by all its
# modules, so a widget include in a logic library would still compile: the
# fence test (tests/fence) checks the logic libraries recorded here.
#
# Build speed: moc runs only for the windows libraries and the toolkit
# boundary (the only places with Q_OBJECT); a moc step waiting for the
# libraries below it would serialise the build. Without ccache every target
# reuses one of a few precompiled headers of Qt and standard headers (never
# our own headers, so a change in src/ does not rebuild the header).

set(TARVO_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# Test code is compiled without optimisation and without debug information:
# it builds about a third faster (bench/README.md, "Build time") and its run
# time is spent in the libraries, which keep theirs.
set(TARVO_TEST_OPTIONS -O0 -g0)

set(TARVO_PCH_CORE
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QHash> <QList> <QMap> <QString> <QStringList>
  <QVariant> <algorithm> <expected> <functional> <memory> <optional> <utility> <vector>)
set(TARVO_PCH_WIDGETS ${TARVO_PCH_CORE}
  <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QPushButton>
  <QTableWidget> <QVBoxLayout> <QWidget>)

# With ccache the precompiled headers are off by default: ccache hashes the
# whole header image (160-220 MB with debug information) for every
# compilation, so a cache hit cost 0.83 s of CPU instead of 0.05 s, which
# outweighed what the headers saved on a cold build (bench/README.md).
if(TARVO_USING_CCACHE)
  option(TARVO_PCH "Precompiled headers" OFF)
else()
  option(TARVO_PCH "Precompiled headers" ON)
endif()

# The precompiled headers live in small targets of their own that the other
# targets reuse; a header is valid only for the same flags, so tests (built
# with other flags) have their own two.
function(tarvo_pch_target name kind)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK;OPTIONS" ${ARGN})
  set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "int main() { return 0; }\n")
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${name} EXCLUDE_FROM_ALL ${src})
  else()
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${src})
  endif()
  target_compile_options(${name} PRIVATE ${TARVO_WARNINGS} ${ARG_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(TARVO_PCH)
  tarvo_pch_target(tarvo_pch_core LIBRARY HEADERS ${TARVO_PCH_CORE} LINK Qt6::Core)
  tarvo_pch_target(tarvo_pch_widgets LIBRARY HEADERS ${TARVO_PCH_WIDGETS}
                   LINK Qt6::Widgets Qt6::PrintSupport)
  tarvo_pch_target(tarvo_pch_test_core EXECUTABLE HEADERS ${TARVO_PCH_CORE} <gtest/gtest.h>
                   LINK Qt6::Core GTest::gtest OPTIONS ${TARVO_TEST_OPTIONS})
  tarvo_pch_target(tarvo_pch_test_widgets EXECUTABLE HEADERS ${TARVO_PCH_WIDGETS} <gtest/gtest.h>
                   LINK Qt6::Widgets Qt6::PrintSupport GTest::gtest OPTIONS ${TARVO_TEST_OPTIONS})
endif()

function(tarvo_use_pch target pch)
  if(TARVO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# tarvo_add_library(<name> SOURCES ... [DEPENDS ...] [TOOLKIT])  ->  tarvo_<name>
# TOOLKIT marks the one logic-level library that wraps the widget toolkit
# (ui): it may use widgets and moc, and the fence leaves it alone.
function(tarvo_add_library name)
  cmake_parse_arguments(ARG "TOOLKIT" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(tarvo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tarvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tarvo_${name} PRIVATE ${TARVO_WARNINGS})
  target_link_libraries(tarvo_${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
  if(ARG_TOOLKIT)
    set_target_properties(tarvo_${name} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
    tarvo_use_pch(tarvo_${name} tarvo_pch_widgets)
  else()
    tarvo_use_pch(tarvo_${name} tarvo_pch_core)
    set_property(GLOBAL APPEND PROPERTY TARVO_LOGIC_LIBRARIES "tarvo_${name}=${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  tarvo_unity(tarvo_${name})
endfunction()

# tarvo_add_windows_library(<name> SOURCES ... [DEPENDS ...])  ->  tarvo_<name>_windows
function(tarvo_add_windows_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(tarvo_${name}_windows STATIC ${ARG_SOURCES})
  target_include_directories(tarvo_${name}_windows PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tarvo_${name}_windows PRIVATE ${TARVO_WARNINGS})
  target_link_libraries(tarvo_${name}_windows PUBLIC Qt6::Widgets Qt6::PrintSupport ${ARG_DEPENDS})
  set_target_properties(tarvo_${name}_windows PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
  tarvo_use_pch(tarvo_${name}_windows tarvo_pch_widgets)
  tarvo_unity(tarvo_${name}_windows)
endfunction()

# tarvo_add_test(<name> SOURCES ... [DEPENDS ...] [DATABASE] [WIDGETS])
# One executable per library. A test that links a windows library (or says
# WIDGETS) runs inside a QApplication with the Widgets part of the test
# support; logic tests get the Core part only. DATABASE tests share the
# private server that the test run starts once (fixture "tarvo_db"); every
# test runs offscreen.
function(tarvo_add_test name)
  cmake_parse_arguments(ARG "DATABASE;WIDGETS" "" "SOURCES;DEPENDS" ${ARGN})
  set(widgets ${ARG_WIDGETS})
  foreach(dep IN LISTS ARG_DEPENDS)
    if(dep MATCHES "_windows$" OR dep STREQUAL "tarvo_ui")
      set(widgets ON)
    endif()
  endforeach()
  add_executable(test_${name} ${ARG_SOURCES})
  # Tests set up fixtures with statements whose results they do not need.
  target_compile_options(test_${name} PRIVATE ${TARVO_WARNINGS} ${TARVO_TEST_OPTIONS} -Wno-unused-result)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(widgets)
    target_link_libraries(test_${name} PRIVATE tarvo_test_support_widgets)
    tarvo_use_pch(test_${name} tarvo_pch_test_widgets)
  else()
    target_link_libraries(test_${name} PRIVATE tarvo_test_support_core)
    tarvo_use_pch(test_${name} tarvo_pch_test_core)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  tarvo_unity(test_${name})
  add_test(NAME ${name} COMMAND test_${name})
  set(env "QT_QPA_PLATFORM=offscreen" "TARVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
          "TARVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_DATABASE)
    list(APPEND env "TARVO_TEST_DB_SOCKET=${TARVO_TEST_DB_DIR}/mysqld.sock")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED tarvo_db)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
