#include "cli/offline_image.h"

#include "platform/exception.h"

namespace quillmend::cli {
namespace {

constexpr const char* kWow64SystemFolder = "\\Windows\\SysWOW64";
constexpr const char* kSystemFolder = "\\Windows\\System32";

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

char FoldedCase(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

// The length of `folder` without its trailing separators, which the text
// inside it need not repeat. A trail byte that looks like one stays.
std::size_t WithoutTrailingSeparators(const std::string& folder, LeadByteTest isLeadByte) {
  std::size_t end = 0;  // just past the last character that is no separator
  for (std::size_t i = 0; i < folder.size(); ++i) {
    const bool lead = isLeadByte(static_cast<unsigned char>(folder[i])) && i + 1 < folder.size();
    if (lead || !IsSeparator(folder[i])) end = lead ? i + 2 : i + 1;
    if (lead) ++i;
  }
  return end;
}

bool IsDotsAndBlanks(const std::string& part) { return part.find_first_not_of(". ") == std::string::npos; }

}  // namespace

bool LiesInside(const std::string& path, const std::string& folder, LeadByteTest isLeadByte) {
  const std::size_t folderEnd = WithoutTrailingSeparators(folder, isLeadByte);
  if (folderEnd == 0 || path.size() <= folderEnd) return false;
  // A double-byte character matches only byte for byte: a trail byte may
  // look like a letter, but folding it would make another character.
  for (std::size_t i = 0; i < folderEnd; ++i) {
    const char a = path[i], b = folder[i];
    if (isLeadByte(static_cast<unsigned char>(a)) && i + 1 < path.size()) {
      if (i + 1 >= folderEnd || a != b || path[i + 1] != folder[i + 1]) return false;
      ++i;
    } else if (FoldedCase(a) != FoldedCase(b) && !(IsSeparator(a) && IsSeparator(b))) {
      return false;
    }
  }
  if (!IsSeparator(path[folderEnd])) return false;
  // The parts below the folder, split at separators that are no trail bytes.
  bool anyPart = false;
  std::string part;
  for (std::size_t i = folderEnd + 1; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (!part.empty() && IsDotsAndBlanks(part)) return false;
      anyPart = anyPart || !part.empty();
      part.clear();
      continue;
    }
    part += path[i];
    if (isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) part += path[++i];
  }
  return anyPart;
}

std::string ImageSystemDir(const std::string& image, FileSystem& files, LeadByteTest isLeadByte) {
  const std::string windows = image.substr(0, WithoutTrailingSeparators(image, isLeadByte));
  const std::string wow64 = windows + kWow64SystemFolder;
  try {
    if (!files.FolderExists(wow64)) return windows + kSystemFolder;
  } catch (const Exception&) {
  }
  return wow64;
}

}  // namespace quillmend::cli
