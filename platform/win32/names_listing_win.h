#pragma once
// The names beside a file, from one listing of its folder: under Wine every
// look-up of a name that is not there reads the whole folder anyway, and on
// Windows each is a probe of the folder's index.

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quillmend::win32 {

// What stands under name + each suffix, from the folder's entries whose names
// begin with the name's file-name part (one FindFirstFileA of name + "*");
// nullopt where the listing cannot answer for them: the folder cannot be
// listed, or the file-name part or a suffix is not plain ASCII (whose letter
// case this compares itself) or holds a wildcard.
std::optional<std::vector<NameKind>> KindsByListing(const std::string& name, const std::vector<std::string>& suffixes);

}  // namespace quillmend::win32
