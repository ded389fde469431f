# Fails when a source of the tool includes a header from a layer above its own:
# app -> fixes -> engine -> platform, with widgets below app only, and cli
# beside app over fixes, engine and platform (never widgets); and
# when <windows.h> or <commctrl.h> is included anywhere but the one wrapper.
# A layer's tests (tests/<layer>/) are held to their layer's rule, and of the
# test folders include their own and tests/support alone; so are the test
# folders named for no layer that are listed below under the layer they test.
# Run as: cmake -DSOURCE_DIR=... -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

# What each layer may include besides itself.
set(below_app fixes engine platform widgets)
set(below_cli fixes engine platform)
set(below_fixes engine platform)
set(below_engine platform)
set(below_widgets platform)
set(below_platform "")
set(layers app cli fixes engine widgets platform)
set(windows_wrapper platform/win32/windows_api.h)

# Test folders named for no layer, under the highest layer they test.
set(test_folders_of_fixes fault_injection)

set(failures "")
foreach(layer IN LISTS layers)
  set(patterns "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cc")
  foreach(folder IN ITEMS ${layer} ${test_folders_of_${layer}})
    list(APPEND patterns "${SOURCE_DIR}/tests/${folder}/*.h" "${SOURCE_DIR}/tests/${folder}/*.cc")
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" ${patterns})
  foreach(source IN LISTS sources)
    set(own_tests ${layer})
    if(source MATCHES "^tests/([a-z_0-9]+)/")
      set(own_tests ${CMAKE_MATCH_1})
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"tests/([a-z_0-9]+)/")
        set(included ${CMAKE_MATCH_1})
        if(NOT included STREQUAL own_tests AND NOT included STREQUAL "support")
          string(APPEND failures "\n  ${source}: ${line} (tests/${own_tests} may not include tests/${included})")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*\"([a-z_0-9]+)/")
        set(included ${CMAKE_MATCH_1})
        if(NOT included STREQUAL layer AND NOT included IN_LIST below_${layer})
          string(APPEND failures "\n  ${source}: ${line} (${layer} may not include ${included})")
        endif()
      elseif(line MATCHES "<(windows|commctrl)\\.h>" AND NOT source STREQUAL windows_wrapper)
        string(APPEND failures "\n  ${source}: ${line} (only ${windows_wrapper} includes it)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the direction of the layers:${failures}")
endif()
