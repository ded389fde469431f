# Which side of each platform folder is built, and how binaries are linked.
if(WIN32)
  set(QUILLMEND_PLATFORM win32)
  # No DLL beyond Windows' own; the whole 4 GiB address space for large files.
  add_link_options(-static -Wl,--large-address-aware)
  # The headers' declarations up to Windows 7, for every source and resource
  # script: the tool runs from XP on and calls what later systems added only
  # through a run-time look-up (platform/win32/system_dlls_win.cc); every
  # function the exe imports is checked against XP SP3 (tests/exe/xp_sp3_test.cc).
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
  # The same commit gives the same bytes wherever it is built: no link time
  # stamp, and no build folder in what the compiler writes down (__FILE__).
  add_link_options(-Wl,--no-insert-timestamp)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=;-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
else()
  set(QUILLMEND_PLATFORM posix)
endif()

if(QUILLMEND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
