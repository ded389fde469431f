#pragma once
// The patch engine: finds the code signature of TWinControl.DefaultHandler in a
// file, turns its short conditional jump into an unconditional one, and puts
// new files in place by renames alone, never overwriting a first backup.
//
// Failures are raised as Exception with a message that names the file, or the
// platform's own message for a file that cannot be opened, read or written.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content.h"
#include "platform/file_system.h"

namespace quillmend {

// True when the file's jump byte was 0x75 and is now 0xEB, its former content
// in FileName + ".org"; false when there is no such file, neither search key
// occurs, or the jump byte is already 0xEB. A ".org" there already that is
// not the file byte for byte is a failure (NotOriginalMessage). The fixes call
// PatchFileOutcome; this yes/no is the surface of the tests and the benchmark.
bool PatchFile(const std::string& fileName, FileSystem& fs);

// What PatchFile found, for a caller that must know whether the file holds
// the patch afterwards: PatchFile's true is kPatched, its false one of
// kNoFile, kNoSignature and kAlreadyPatched. kForeignBackup: the file would be
// patched, but its ".org" is no copy of it (a file of other content, or a
// folder); nothing was changed, as dropping the file would lose it.
enum class PatchOutcome : std::uint8_t { kNoFile, kNoSignature, kAlreadyPatched, kPatched, kForeignBackup };
PatchOutcome PatchFileOutcome(const std::string& fileName, FileSystem& fs);

// The failure of a swap refused because `backup` is not the original of
// `fileName`: says what stands there and what to do.
std::string NotOriginalMessage(const std::string& backup, const std::string& fileName, FileSystem& fs);

// What PatchFile would find in the file, found by reading alone: kNoSignature
// where it skips the file (neither key occurs), kUnsafe where it refuses it
// (the bytes around the key or the jump byte decide against it).
enum class FileState : std::uint8_t { kNoFile, kNoSignature, kUnsafe, kUnpatched, kPatched };
FileState InspectFile(const std::string& fileName, FileSystem& fs);

// InspectFile of an existing file, and whether `backup` (an existing file) is
// its original as the commands trust one: a patched file's backup is the file
// with its jump byte 0x75 again, any other file's backup the file byte for
// byte. The file is read once, the backup once beside it.
struct BackupInspection {
  FileState state;
  bool backupIsOriginal;
};
BackupInspection InspectFileAndBackup(const std::string& fileName, const std::string& backup, FileSystem& fs);

// NewName becomes TargetName; the former TargetName becomes BackupName when no
// file of that name exists, and is discarded otherwise. A folder under any of
// the three names is a failure before anything moves. The scratch name that
// holds a discarded target is cleared only while the target exists, and one
// that cannot be cleared then is a failure; once NewName is TargetName, its
// deletion is not looked at (the next call that needs the name clears it).
// When the last rename fails and so does the move back, the message names
// where the former target is, as far as it can still be found there.
void ReplaceFile(const std::string& newName, const std::string& targetName, const std::string& backupName,
                 FileSystem& fs);

// The whole file; files of 2 GiB and more are refused before anything is read.
// PatchFile reads the same way while it searches; this plain read is there
// for the tests and the benchmark.
Content ReadFileToString(const std::string& fileName, FileSystem& fs);
// Stores all of `content` in a new file of that name. A file there already is
// removed first, never written through (it may be a link to anyone's file).
void WriteStringToFile(const std::string& fileName, std::string_view content, FileSystem& fs);

// Renames, never replacing; raises "Cannot rename file ..." when it fails,
// with the system's reason attached.
void RenameFile(const std::string& from, const std::string& to, FileSystem& fs);

// Removes a file under one of the tool's own transient names, a read-only
// one too; raises, naming it, when it is still there afterwards.
void RemoveTransient(const std::string& name, FileSystem& fs);

// How a file the tool makes relates to the file it is made from.
enum class Derivation : std::uint8_t {
  kCopy,     // byte for byte the same
  kPatched,  // the same with the jump byte that PatchFile finds turned 0x75 to 0xEB
  kEither,   // one of the two
};
// Whether `candidate` holds exactly what the tool makes from `source` in that
// way. Both are read side by side in pieces, neither whole; only a candidate
// that differs by one patched jump byte has the source read once more, whole,
// to find where a Patch would turn it.
bool IsMadeFrom(const std::string& candidate, const std::string& source, Derivation how, FileSystem& fs);

}  // namespace quillmend
