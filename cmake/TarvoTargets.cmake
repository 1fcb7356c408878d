# Target functions of the project. Every library is static and sees src/ as
# its include root. A logic library links Qt Core only (plus what it names);
# windows libraries add Widgets. Qt's include root is shared by all its
# modules, so a widget include in a logic library would still compile: the
# fence test (tests/fence) checks the logic libraries recorded here.
#
# Build speed: moc runs only for the windows libraries and the toolkit
# boundary (the only places with Q_OBJECT); a moc step waiting for the
# libraries below it would serialise the build. Each source with a Q_OBJECT
# class includes its moc output at its end, so the meta-object code compiles
# in the source's unity batch instead of parsing the Widgets headers once
# more on its own. Every target reuses one of a few precompiled headers.

set(TARVO_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# Test code is compiled without optimisation and without debug information:
# it builds about a third faster (bench/README.md, "Build time") and its run
# time is spent in the libraries, which keep theirs.
set(TARVO_TEST_OPTIONS -O0 -g0)

set(TARVO_PCH_CORE
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QHash> <QList> <QMap> <QString> <QStringList>
  <QVariant> <QFileInfo> <QRegularExpression> <QSet> <QTemporaryDir> <algorithm> <expected>
  <functional> <memory> <optional> <utility> <vector>)
set(TARVO_PCH_WIDGETS ${TARVO_PCH_CORE}
  <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QPushButton>
  <QTableWidget> <QVBoxLayout> <QWidget> <QDateEdit> <QGridLayout> <QMessageBox> <QProgressBar>)

# Precompiled headers (Qt, standard and gtest headers, never our own, so a
# change in src/ does not rebuild them) spare every compilation about two
# to three CPU-s of header parsing (bench/README.md, "Build time").
option(TARVO_PCH "Precompiled headers" ON)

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
  if(TARVO_USING_CCACHE)
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
      "${PROJECT_SOURCE_DIR}/cmake/compile-pch;${PROJECT_SOURCE_DIR};${TARVO_CCACHE_LAUNCHER};--")
  endif()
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

# tarvo_automoc(<target>): moc for a target with Q_OBJECT classes. Its
# sources include their moc output, so moc's own compilation unit is empty
# and skips the precompiled header, which would cost a second to load.
function(tarvo_automoc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tarvo_program_pch(<target>): a program made with add_executable (the two
# programs, the tests' helper programs, the benchmarks) reuses the
# libraries' precompiled header, the Widgets one when it links widgets.
# Call it after the target's target_link_libraries.
function(tarvo_program_pch target)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links MATCHES "_windows|tarvo_ui|Widgets|PrintSupport")
    tarvo_use_pch(${target} tarvo_pch_widgets)
  else()
    tarvo_use_pch(${target} tarvo_pch_core)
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
    tarvo_automoc(tarvo_${name})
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
  tarvo_automoc(tarvo_${name}_windows)
  tarvo_use_pch(tarvo_${name}_windows tarvo_pch_widgets)
  tarvo_unity(tarvo_${name}_windows)
endfunction()

# tarvo_add_test(<name> SOURCES ... [DEPENDS ...] [PROGRAMS VARIABLE=target ...]
#                [DATABASE] [WIDGETS])
# One executable per library. A test that links a windows library (or says
# WIDGETS) runs inside a QApplication with the Widgets part of the test
# support; logic tests get the Core part only. DATABASE tests share the
# private server that the test run starts once (fixture "tarvo_db"); every
# test runs offscreen. PROGRAMS are programs the test starts (another
# workstation, the command line): each is built before the test and its path
# given in the test's environment under VARIABLE (support/test_programs.h),
# not compiled in, so the test's object is the same in every clone and a
# second clone hits the compiler cache.
function(tarvo_add_test name)
  cmake_parse_arguments(ARG "DATABASE;WIDGETS" "" "SOURCES;DEPENDS;PROGRAMS" ${ARGN})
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
  set(programs "")
  foreach(program IN LISTS ARG_PROGRAMS)
    string(REPLACE "=" ";" parts ${program})
    list(GET parts 0 variable)
    list(GET parts 1 program_target)
    add_dependencies(test_${name} ${program_target})
    list(APPEND programs "${variable}=$<TARGET_FILE:${program_target}>")
  endforeach()
  set_property(TARGET test_${name} PROPERTY TARVO_TEST_PROGRAMS "${programs}")
  list(APPEND env ${programs})
  if(ARG_DATABASE)
    list(APPEND env "TARVO_TEST_DB_SOCKET=${TARVO_TEST_DB_DIR}/mysqld.sock")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED tarvo_db)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
