# The filter the Windows build gives each source of a program registered with
# ONE_ENTRY_PER_FILE (cmake/GTestCaseFilter.cmake), over sources laid out as
# the formatter lays them out.
# Run as: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P gtest_case_filter_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/GTestCaseFilter.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(failures "")
# Each row: a source's name, its text, and the filter expected from it.
function(expect name text expected)
  file(WRITE "${WORK_DIR}/${name}.cc" "${text}")
  quillmend_gtest_case_filter("${WORK_DIR}/${name}.cc" filter)
  if(NOT filter STREQUAL expected)
    set(failures "${failures}\n  ${name}: \"${filter}\", expected \"${expected}\"" PARENT_SCOPE)
  endif()
endfunction()

expect(plain_and_fixture "#include <x>\n\nTEST(Suite, One) {\n}\n\nTEST_F(Fixture, Two) {\n  EXPECT_TRUE(true);\n}\n"
       "Suite.One:Fixture.Two")
expect(wrapped_by_the_formatter
       "TEST_F(AFixtureWithALongName,\n       ACaseWhoseNameIsLongEnoughThatTheLineWrapsAtTheColumnLimit) {\n}\n"
       "AFixtureWithALongName.ACaseWhoseNameIsLongEnoughThatTheLineWrapsAtTheColumnLimit")
expect(value_parameterized
       "INSTANTIATE_TEST_SUITE_P(Rows, RowTest, ::testing::Values(1, 2));\n\nTEST_P(RowTest, Holds) {\n}\n"
       "RowTest.Holds/*:*/RowTest.Holds/*")
expect(typed "TYPED_TEST_SUITE(TypedTest, Types);\nTYPED_TEST(TypedTest, Holds) {\n}\n"
       "TypedTest/*.Holds:*/TypedTest/*.Holds")
expect(no_cases "// TEST(NotACase, InAComment) is no definition at a line's start\nint Helper();\n" "")

# A definition that cannot be read stops the configuration, naming the source.
file(WRITE "${WORK_DIR}/unreadable.cc" "TEST(Suite, One) {\n}\nTEST(Suite, MACRO_NAME(Two)) {\n}\n")
file(WRITE "${WORK_DIR}/read_unreadable.cmake"
     "include(${SOURCE_DIR}/cmake/GTestCaseFilter.cmake)\nquillmend_gtest_case_filter(${WORK_DIR}/unreadable.cc f)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P "${WORK_DIR}/read_unreadable.cmake" RESULT_VARIABLE result ERROR_VARIABLE error)
string(REGEX REPLACE "[ \n]+" " " error "${error}")
if(result EQUAL 0 OR NOT error MATCHES "unreadable.cc: 2 test definitions, of which only 1 could be read")
  string(APPEND failures "\n  unreadable: result ${result}, ${error}")
endif()

if(failures)
  message(FATAL_ERROR "Filters read from test sources:${failures}")
endif()
