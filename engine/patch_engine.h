#pragma once
// The patch engine: finds the code signature of TWinControl.DefaultHandler in a
// file, turns its short conditional jump into an unconditional one, and puts
// new files in place by renames alone, never overwriting a first backup.
//
// Failures are raised as Exception with a message that names the file, or the
// platform's own message for a file that cannot be opened, read or written.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/content.h"
#include "platform/file_system.h"

namespace quillmend {

// True when the file's jump byte was 0x75 and is now 0xEB, its former content
// in FileName + ".org"; false when there is no such file, neither search key
// occurs, or the jump byte is already 0xEB.
bool PatchFile(const std::string& fileName, FileSystem& fs = NativeFileSystem());

// NewName becomes TargetName; the former TargetName becomes BackupName when no
// file of that name exists, and is discarded otherwise. A folder under any of
// the three names is a failure before anything moves.
void ReplaceFile(const std::string& newName, const std::string& targetName, const std::string& backupName,
                 FileSystem& fs = NativeFileSystem());

// The whole file; files of 2 GiB and more are refused before anything is read.
Content ReadFileToString(const std::string& fileName, FileSystem& fs = NativeFileSystem());
// Creates the file, or truncates an existing one, and stores all of `content`.
void WriteStringToFile(const std::string& fileName, std::string_view content, FileSystem& fs = NativeFileSystem());

// Decides on the jump byte at `offset` (which may lie past the end) and, when it
// is 0x75, patches it and swaps the patched file in. Its result is PatchFile's.
bool ApplyPatchByte(Content& content, std::size_t offset, const std::string& fileName,
                    FileSystem& fs = NativeFileSystem());

}  // namespace quillmend
