#pragma once
// What a test folder holds, read straight from the disk, so that a test can
// compare all of it at once with what it expects.

#include <filesystem>
#include <map>
#include <string>

namespace quillmend::testing {

// File name -> content for every entry of `folder` (its own platform form);
// a subfolder appears with the content kFolderEntry.
using FolderContent = std::map<std::string, std::string>;
extern const char kFolderEntry[];
FolderContent ReadFolder(const std::string& folder);

// Writes each entry of `content` into the folder `dir` (Windows form allowed).
void LayFolder(const std::string& dir, const FolderContent& content);

// `content` with the byte at `offset` set to `value`.
std::string WithByte(std::string content, std::size_t offset, char value);

}  // namespace quillmend::testing
