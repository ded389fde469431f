# GoogleTest: Debian's installed package natively; its source, built by the cross compiler, for Windows.
if(CMAKE_CROSSCOMPILING)
  set(QUILLMEND_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree for the cross build")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUILLMEND_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its port header for the win32 thread model, found before its default one,
  # by GoogleTest's own sources and by every test.
  set(custom ${PROJECT_SOURCE_DIR}/tests/support/gtest_custom)
  target_include_directories(gtest BEFORE PUBLIC ${custom})
  target_include_directories(gtest_main BEFORE PRIVATE ${custom})
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/GTestCaseFilter.cmake)

# One ctest entry per case natively; one per executable under Wine, where every
# process start costs a Wine start-up, or with ONE_ENTRY_PER_FILE one per source
# file, so that a long program shows its progress. RUN_SERIAL: alone on the
# machine (it types keys and reads the screen).
# Under Wine every entry runs in the session of tests/CMakeLists.txt: the
# build's prefix and a private display.
function(quillmend_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ONE_ENTRY_PER_FILE;RUN_SERIAL" "" "")
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  quillmend_target_defaults(${target})
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120 RUN_SERIAL ${arg_RUN_SERIAL})
    return()
  endif()
  set(run bash ${QUILLMEND_SOURCE_ROOT}/scripts/lib/wine-session run ${CMAKE_BINARY_DIR} $<TARGET_FILE:${target}>)
  if(NOT arg_ONE_ENTRY_PER_FILE)
    add_test(NAME ${target} COMMAND ${run})
    set(entries ${target})
  else()
    set(entries "")
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${source})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
      quillmend_gtest_case_filter(${path} filter)
      if(filter)
        get_filename_component(stem ${source} NAME_WE)
        add_test(NAME ${target}.${stem} COMMAND ${run} --gtest_filter=${filter})
        list(APPEND entries ${target}.${stem})
      endif()
    endforeach()
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED wine_session RUN_SERIAL ${arg_RUN_SERIAL})
endfunction()
