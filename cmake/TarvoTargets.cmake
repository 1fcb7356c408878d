# Target functions of the project. Every library is static and sees src/ as
# its include root. A logic library links Qt Core only (plus what it names),
# so a widget include there fails to compile; windows libraries add Widgets.

set(TARVO_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# tarvo_add_library(<name> SOURCES ... [DEPENDS ...])  ->  tarvo_<name>
function(tarvo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(tarvo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tarvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tarvo_${name} PRIVATE ${TARVO_WARNINGS})
  target_link_libraries(tarvo_${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
endfunction()

# tarvo_add_windows_library(<name> SOURCES ... [DEPENDS ...])  ->  tarvo_<name>_windows
function(tarvo_add_windows_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(tarvo_${name}_windows STATIC ${ARG_SOURCES})
  target_include_directories(tarvo_${name}_windows PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tarvo_${name}_windows PRIVATE ${TARVO_WARNINGS})
  target_link_libraries(tarvo_${name}_windows PUBLIC Qt6::Widgets Qt6::PrintSupport ${ARG_DEPENDS})
endfunction()

# tarvo_add_test(<name> SOURCES ... [DEPENDS ...] [DATABASE])
# One executable per library. DATABASE tests share the private server that
# the test run starts once (fixture "tarvo_db"); every test runs offscreen.
function(tarvo_add_test name)
  cmake_parse_arguments(ARG "DATABASE" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  # Tests set up fixtures with statements whose results they do not need.
  target_compile_options(test_${name} PRIVATE ${TARVO_WARNINGS} -Wno-unused-result)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE tarvo_test_support ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND test_${name})
  set(env "QT_QPA_PLATFORM=offscreen" "TARVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
          "TARVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_DATABASE)
    list(APPEND env "TARVO_TEST_DB_SOCKET=${TARVO_TEST_DB_DIR}/mysqld.sock")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED tarvo_db)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
