#pragma once
// The seam of NativeFileSystem() off Windows, for tests: the call that renames
// without replacing, so that the way taken where a file system refuses
// RENAME_NOREPLACE can be reached on one that takes it.

#include <memory>

#include "platform/file_system.h"

namespace quillmend::posix {

// As renameat2(2).
using RenameCall = int (*)(int fromDir, const char* from, int toDir, const char* to, unsigned int flags);

// The platform's file system, renaming through `renameat2`; NativeFileSystem()
// uses the system's own.
std::unique_ptr<FileSystem> CreateFileSystem(RenameCall renameat2);

}  // namespace quillmend::posix
