# Which side of each platform folder is built, and how binaries are linked.
if(WIN32)
  set(QUILLMEND_PLATFORM win32)
  # No DLL beyond Windows' own; the whole 4 GiB address space for large files.
  add_link_options(-static -Wl,--large-address-aware)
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
