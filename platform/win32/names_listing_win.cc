#include "platform/win32/names_listing_win.h"

#include <cstring>

#include "platform/win32/windows_api.h"

namespace quillmend::win32 {
namespace {

// Closes a search handle of FindFirstFileA.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualLetterCaseAside(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Printable ASCII without the wildcards and separators: compared byte by
// byte, as the file system compares such names.
bool IsPlainPart(const std::string& text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7E || std::strchr("*?<>\"\\/:|", c) != nullptr) return false;
  return true;
}

}  // namespace

std::optional<std::vector<NameKind>> KindsByListing(const std::string& name, const std::vector<std::string>& suffixes) {
  // The part after the last backslash is ASCII when checked below, so that
  // backslash is no trail byte of a double-byte character.
  const std::size_t separator = name.find_last_of('\\');
  if (separator == std::string::npos) return std::nullopt;
  const std::string part = name.substr(separator + 1);
  if (part.empty() || !IsPlainPart(part)) return std::nullopt;
  for (const std::string& suffix : suffixes)
    if (!IsPlainPart(suffix)) return std::nullopt;

  std::vector<NameKind> kinds(suffixes.size(), NameKind::kNothing);
  WIN32_FIND_DATAA entry;
  const FindHandle search(::FindFirstFileA((name + "*").c_str(), &entry));
  if (search.Get() == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Nothing of that beginning, or no such folder: what each look-up would say.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES) return kinds;
    return std::nullopt;
  }
  do {
    // The pattern also matches short names: only the entry's own name counts.
    const std::size_t length = std::strlen(entry.cFileName);
    if (length < part.size() || !EqualLetterCaseAside(entry.cFileName, part.c_str(), part.size())) continue;
    const char* rest = entry.cFileName + part.size();
    const std::size_t restLength = length - part.size();
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
      if (suffixes[i].size() != restLength || !EqualLetterCaseAside(rest, suffixes[i].c_str(), restLength)) continue;
      kinds[i] = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameKind::kFolder : NameKind::kFile;
    }
  } while (::FindNextFileA(search.Get(), &entry));
  if (::GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
  return kinds;
}

}  // namespace quillmend::win32
