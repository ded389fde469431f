# The --gtest_filter that selects every case one GoogleTest source defines, read
# from the source alone (the Windows tests cannot be listed at configure time
# without starting Wine). A definition may be wrapped over lines, as the
# formatter lays out a long name; value-parameterized and typed cases match
# every instantiation. A line that opens a definition which cannot be read
# stops the configuration rather than leaving its cases out unseen.
function(quillmend_gtest_case_filter source out_var)
  file(READ "${source}" content)
  set(space "[ \t\r\n]*")
  set(macro "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)")
  set(name "([A-Za-z_][A-Za-z0-9_]*)")
  string(REGEX MATCHALL "(^|\n)${macro}\\(" openings "${content}")
  string(REGEX MATCHALL "(^|\n)${macro}\\(${space}${name}${space},${space}${name}${space}\\)" definitions "${content}")
  list(LENGTH openings opened)
  list(LENGTH definitions read)
  if(NOT opened EQUAL read)
    message(FATAL_ERROR "${source}: ${opened} test definitions, of which only ${read} could be read")
  endif()
  set(filter "")
  foreach(definition IN LISTS definitions)
    string(REGEX MATCH "${macro}\\(${space}${name}${space},${space}${name}" parts "${definition}")
    set(kind ${CMAKE_MATCH_1})
    set(suite ${CMAKE_MATCH_2})
    set(case ${CMAKE_MATCH_3})
    if(kind STREQUAL "TEST_P")
      # Prefix/Suite.Case/Index, or Suite.Case/Index without a prefix.
      list(APPEND filter "${suite}.${case}/*" "*/${suite}.${case}/*")
    elseif(kind MATCHES "^TYPED_TEST")
      # Suite/Index.Case, or Prefix/Suite/Index.Case for a typed-parameterized one.
      list(APPEND filter "${suite}/*.${case}" "*/${suite}/*.${case}")
    else()
      list(APPEND filter "${suite}.${case}")
    endif()
  endforeach()
  list(JOIN filter ":" filter)
  set(${out_var} "${filter}" PARENT_SCOPE)
endfunction()
