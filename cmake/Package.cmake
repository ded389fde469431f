# The zip a Windows user downloads: Quillmend.exe, the console program
# quillmend-cli.exe with the JSON Schema of its documents, a short readme, the
# licence, the changelog and SHA256SUMS,
# in a folder of the package's name. The same commit gives the same zip
# wherever it is built (cmake/PackageZip.cmake). Its name and the readme take
# the project version.
configure_file(${QUILLMEND_SOURCE_ROOT}/packaging/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt
  @ONLY NEWLINE_STYLE CRLF)
# With Windows' line ends, like the readme, for whoever opens them there.
configure_file(${QUILLMEND_SOURCE_ROOT}/LICENSE ${CMAKE_BINARY_DIR}/packaging/LICENSE @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/LICENSE DESTINATION .)
configure_file(${QUILLMEND_SOURCE_ROOT}/CHANGELOG.md ${CMAKE_BINARY_DIR}/packaging/CHANGELOG.md @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/CHANGELOG.md DESTINATION .)

# The stripped exes; their symbols stay in the build (cmake/QuillmendWindowsExe.cmake).
install(PROGRAMS ${CMAKE_BINARY_DIR}/app/Quillmend.exe ${CMAKE_BINARY_DIR}/cli/quillmend-cli.exe DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
# The JSON Schema of quillmend-cli's --json document, as it is in the repository.
install(FILES ${QUILLMEND_SOURCE_ROOT}/cli/quillmend-cli.schema.json DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Quillmend)
set(CPACK_PACKAGE_FILE_NAME Quillmend-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Remade from its files with fixed dates, modes and order, and SHA256SUMS
# added; then CPack writes the .sha256 beside it.
set(CPACK_POST_BUILD_SCRIPTS ${QUILLMEND_SOURCE_ROOT}/cmake/PackageZip.cmake)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_QUILLMEND_SOURCE_DIR ${QUILLMEND_SOURCE_ROOT})
include(CPack)

# The places that name the version by hand, or are made from it apart from the
# exe (whose resources tests/exe checks), agree with the project version.
add_test(NAME version_agrees
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION}
          -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake -DREADME_TXT=${CMAKE_BINARY_DIR}/packaging/README.txt
          -DSOURCE_DIR=${QUILLMEND_SOURCE_ROOT} -P ${QUILLMEND_SOURCE_ROOT}/cmake/PackageCheckVersion.cmake)
