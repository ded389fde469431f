# Makes a release zip so that the same files give the same bytes: every entry
# gets the date of the commit (or of SOURCE_DATE_EPOCH), a fixed mode and a
# fixed place in the archive, and the folder gets SHA256SUMS over its files.
#
# Run by CPack after it made the zip: remakes each zip it made. Run with -P and
# -DFOLDER=DIR -DZIP=FILE -DEPOCH=SECONDS (as scripts/sign does): zips DIR,
# a folder named as the zip, into FILE.
cmake_minimum_required(VERSION 3.25)

find_program(ZIP_PROGRAM zip)
if(NOT ZIP_PROGRAM)
  message(FATAL_ERROR "zip is missing (Debian package zip)")
endif()

# quillmend_zip_folder(WORK NAME PACKAGE EPOCH): WORK/NAME, with SHA256SUMS
# written anew, zipped into PACKAGE.
function(quillmend_zip_folder work name package epoch)
  file(GLOB files RELATIVE "${work}/${name}" "${work}/${name}/*")
  list(REMOVE_ITEM files SHA256SUMS)
  list(SORT files)
  set(sums "")
  foreach(file IN LISTS files)
    file(SHA256 "${work}/${name}/${file}" sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE "${work}/${name}/SHA256SUMS" "${sums}")
  list(APPEND files SHA256SUMS)

  set(entries "${name}/")
  foreach(file IN LISTS files)
    if(file MATCHES "\\.exe$")
      set(mode 755)
    else()
      set(mode 644)
    endif()
    execute_process(COMMAND chmod ${mode} "${work}/${name}/${file}" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND entries "${name}/${file}")
  endforeach()
  execute_process(COMMAND chmod 755 "${work}/${name}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND touch -h -d "@${epoch}" ${entries} WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)

  # -X: no extra fields (owner, access times); TZ: the DOS dates in UTC.
  file(REMOVE "${package}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${ZIP_PROGRAM} -X -q -9 "${package}" ${entries}
    WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(DEFINED FOLDER)
  foreach(argument ZIP EPOCH)
    if(NOT DEFINED ${argument})
      message(FATAL_ERROR "PackageZip.cmake: -DFOLDER needs -D${argument} too")
    endif()
  endforeach()
  get_filename_component(work "${FOLDER}" DIRECTORY)
  get_filename_component(name "${FOLDER}" NAME)
  quillmend_zip_folder("${work}" "${name}" "${ZIP}" "${EPOCH}")
  return()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C "${CPACK_QUILLMEND_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0 OR epoch STREQUAL "")
    message(FATAL_ERROR "No commit to date the package by: build it from a git checkout, or set SOURCE_DATE_EPOCH")
  endif()
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME_WLE)
  set(work "${package}.files")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${work}")
  if(NOT IS_DIRECTORY "${work}/${name}")
    message(FATAL_ERROR "${package} holds no folder ${name}")
  endif()
  quillmend_zip_folder("${work}" "${name}" "${package}" "${epoch}")
  file(REMOVE_RECURSE "${work}")
endforeach()
