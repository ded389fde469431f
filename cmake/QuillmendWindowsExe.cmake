# quillmend_windows_exe(TARGET [CONSOLE]): what every exe of the release goes
# through after its link, Quillmend.exe and quillmend-cli.exe alike, so that
# both ship the same way.
#
# - Stripped of the static runtime's debug sections; its symbols stay beside
#   it in the build (NAME.exe.debug, linked by name), for reading crash
#   addresses. objcopy stamps the PE header with the time of day unless
#   SOURCE_DATE_EPOCH says otherwise; 0 is what the linker leaves there.
# - After the strip, which rewrites the headers: the load configuration goes
#   in by name, and GNU ld leaves the data directory entry that points to it
#   empty, so the link map gives its address to the step that writes the entry
#   (scripts/fill-load-config-directory, which writes the header checksum too).
# - CONSOLE: the console subsystem, asking for Windows XP (5.01) as the oldest
#   system, for the subsystem and the operating system alike.
#
# The target's output lies in the calling folder's binary folder; the link
# map goes beside it.
function(quillmend_windows_exe target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CONSOLE" "" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quillmend_windows_exe: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()

  if(arg_CONSOLE)
    target_link_options(${target} PRIVATE "LINKER:--subsystem,console:5.01"
                        "LINKER:--major-os-version,5" "LINKER:--minor-os-version,1")
  endif()

  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe.debug
    VERBATIM)

  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  target_link_options(${target} PRIVATE "LINKER:--require-defined=__load_config_used" "LINKER:-Map=${map}")
  set(fill ${QUILLMEND_SOURCE_ROOT}/scripts/fill-load-config-directory)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND sh ${fill} $<TARGET_FILE:${target}> ${map}
    BYPRODUCTS ${map}
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${fill} ${QUILLMEND_SOURCE_ROOT}/scripts/lib/pe-checksum)
endfunction()
