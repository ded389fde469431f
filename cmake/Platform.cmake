# Which side of each platform folder is built, and how binaries are linked.
if(WIN32)
  set(QUILLMEND_PLATFORM win32)
  # No DLL beyond Windows' own; the whole 4 GiB address space for large files.
  add_link_options(-static -Wl,--large-address-aware)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
else()
  set(QUILLMEND_PLATFORM posix)
endif()

if(QUILLMEND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
