#pragma once
// The file operations of the tool's commands in plain Win32 calls, with no
// search, no checks and no discovery: the floor the benchmarks measure the
// commands against. Each throws std::runtime_error naming the failing call.

#include <string>

namespace quillmend::bench {

// FILE read whole, the byte at `offset` made the patched jump, the content
// written to FILE.patch.tmp (a new file), flushed and closed, then
// FILE -> FILE.org and FILE.patch.tmp -> FILE.
void Patch(const std::string& name, unsigned long offset);
// FILE read whole and FILE.org read once through one reused buffer, as the
// tool compares a patched file with its backup: the search and the patch
// need the file whole, the backup only once.
void Compare(const std::string& name);
// Compare, then FILE -> FILE.restorefile, FILE.org -> FILE, and
// FILE.restorefile deleted.
void Uninstall(const std::string& name);

}  // namespace quillmend::bench
