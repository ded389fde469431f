#pragma once
// String routines over Windows file names held as ANSI text.

#include <string>

namespace quillmend {

// Whether a byte starts a double-byte character in the system's ANSI code page.
using LeadByteTest = bool (*)(unsigned char);
bool IsAnsiLeadByte(unsigned char byte);  // the platform's answer (always false off Windows)

// The text after the last '\' or drive ':' of the path.
std::string ExtractFileName(const std::string& path, LeadByteTest isLeadByte = IsAnsiLeadByte);

// Drops one trailing backslash; a backslash byte that is the second byte of a
// double-byte character is not a delimiter and stays.
std::string ExcludeTrailingPathDelimiter(const std::string& path, LeadByteTest isLeadByte = IsAnsiLeadByte);

}  // namespace quillmend
