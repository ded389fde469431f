# Quillmend.exe comes from a nested build of this same tree with the win32
# thread model (mingw-w64-i686-win32-threads.cmake), so that it runs on Windows
# XP: the posix model links libwinpthread, which imports GetTickCount64, and
# objects of one model must not be linked against the other's libstdc++. The
# rest of this build (GoogleTest, the test programs and the libraries they
# test) keeps the posix model. The nested build puts the exe, its .debug file
# and its link map into this build's app/ folder, where the tests, the scripts
# and the package look for them.
include(ExternalProject)

set(QUILLMEND_EXE_DIR ${CMAKE_BINARY_DIR}/app)
ExternalProject_Add(Quillmend
  SOURCE_DIR ${QUILLMEND_SOURCE_ROOT}
  BINARY_DIR ${CMAKE_BINARY_DIR}/exe
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${QUILLMEND_SOURCE_ROOT}/cmake/mingw-w64-i686-win32-threads.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DQUILLMEND_WERROR=${QUILLMEND_WERROR}
    -DQUILLMEND_EXE_BUILD=ON
    -DQUILLMEND_EXE_DIR=${QUILLMEND_EXE_DIR}
  # CMAKE_BUILD_PARALLEL_LEVEL in the environment sets its jobs.
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target Quillmend
  # Its own build tool decides what is out of date.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${QUILLMEND_EXE_DIR}/Quillmend.exe ${QUILLMEND_EXE_DIR}/Quillmend.exe.debug
)
