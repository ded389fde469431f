#pragma once
// Content that looks like what the engine searches in the field: the code
// sections of 32-bit x86 Windows DLLs found on this machine, read at run time.

#include <cstddef>
#include <string>

namespace quillmend::bench {

// The folders searched for i386 DLLs, in this order.
extern const char* const kCodeFolders[];

// `size` bytes: the .text sections of the DLLs in kCodeFolders, in name
// order, repeated when there is less code than that. Throws std::runtime_error
// when no i386 DLL is found.
std::string RealCode(std::size_t size);

}  // namespace quillmend::bench
