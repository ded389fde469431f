# Run as a test: every place outside the exe that names the release's version
# agrees with the project version (VERSION), so that changing it in one place
# alone fails. The exe's own resources are checked by tests/exe.
cmake_minimum_required(VERSION 3.25)

set(problems "")
macro(disagrees what)
  string(APPEND problems "\n  ${what}")
endmacro()

# The zip's name, as CPack will write it.
include(${CPACK_CONFIG})
if(NOT CPACK_PACKAGE_FILE_NAME STREQUAL "Quillmend-${VERSION}-win32")
  disagrees("CPack names the zip ${CPACK_PACKAGE_FILE_NAME}")
endif()

# The zip's readme opens with the version.
file(STRINGS ${README_TXT} heading LIMIT_COUNT 1)
if(NOT heading STREQUAL "Quillmend ${VERSION}")
  disagrees("README.txt begins \"${heading}\"")
endif()

# The README's download names are typed out: each must name this version.
file(READ ${SOURCE_DIR}/README.md readme)
string(REGEX MATCHALL "Quillmend-[^ `/]*-win32" names "${readme}")
if(NOT names)
  disagrees("README.md names no download Quillmend-${VERSION}-win32")
endif()
foreach(name IN LISTS names)
  if(NOT name STREQUAL "Quillmend-${VERSION}-win32")
    disagrees("README.md names ${name}")
  endif()
endforeach()

# The changelog has a section for this release.
file(STRINGS ${SOURCE_DIR}/CHANGELOG.md sections REGEX "^## \\[")
list(FILTER sections INCLUDE REGEX "^## \\[[^]]*\\]")
list(TRANSFORM sections REPLACE "^## \\[([^]]*)\\].*" "\\1")
if(NOT VERSION IN_LIST sections)
  disagrees("CHANGELOG.md has no section \"## [${VERSION}]\"")
endif()

if(problems)
  message(FATAL_ERROR "Not the project version ${VERSION}:${problems}")
endif()
message(STATUS "Version ${VERSION}: zip name, README.txt, README.md and CHANGELOG.md agree")
