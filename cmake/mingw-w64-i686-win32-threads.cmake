# Quillmend.exe itself (cmake/QuillmendExe.cmake): the win32 thread model,
# whose runtime calls the threading functions of kernel32 that every Windows
# from XP on has. The posix model's runtime, libwinpthread, imports
# GetTickCount64, which Windows XP lacks.
set(QUILLMEND_MINGW_THREAD_MODEL win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-i686.cmake)
