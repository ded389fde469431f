# Cross build of the 32-bit Windows program and its tests with MinGW-w64, in
# the win32 thread model: its runtime calls only the threading functions of
# kernel32 that every Windows from XP on has. The posix model's runtime,
# libwinpthread, imports GetTickCount64, which Windows XP lacks. The model
# has no std::thread or std::mutex: tests start threads through
# tests/support/thread.h, and GoogleTest gets its one use of them from
# tests/support/gtest_custom/.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
