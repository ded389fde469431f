# Warnings for every target of the project; errors when QUILLMEND_WERROR is on (every preset).
function(quillmend_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(QUILLMEND_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${QUILLMEND_SOURCE_ROOT})
endfunction()
