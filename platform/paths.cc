#include "platform/paths.h"

namespace quillmend {
namespace {

// Offset just past the last single-byte delimiter, or 0. Walks from the start,
// since only a forward walk can tell a trail byte from a character of its own.
std::size_t AfterLastDelimiter(const std::string& path, LeadByteTest isLeadByte) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (isLeadByte(byte) && i + 1 < path.size()) {
      ++i;
    } else if (byte == '\\' || byte == ':') {
      after = i + 1;
    }
  }
  return after;
}

bool EndsWithDelimiter(const std::string& path, LeadByteTest isLeadByte) {
  if (path.empty() || path.back() != '\\') return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      if (i + 1 == path.size() - 1) return false;  // the backslash is a trail byte
      ++i;
    }
  }
  return true;
}

}  // namespace

std::string ExtractFileName(const std::string& path, LeadByteTest isLeadByte) {
  return path.substr(AfterLastDelimiter(path, isLeadByte));
}

std::string ExcludeTrailingPathDelimiter(const std::string& path, LeadByteTest isLeadByte) {
  return EndsWithDelimiter(path, isLeadByte) ? path.substr(0, path.size() - 1) : path;
}

}  // namespace quillmend
