#include "platform/posix/windows_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/exception.h"

namespace quillmend {
namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return a[i] == '\0' && i == b.size();
}

bool EntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The entries of `folder` that equal `component` but for case, in byte order;
// false when the folder cannot be listed.
bool ListIgnoringCase(const std::string& folder, const std::string& component, std::vector<std::string>* matches) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get()))
    if (EqualIgnoringCase(entry->d_name, component)) matches->push_back(entry->d_name);
  std::sort(matches->begin(), matches->end());
  return true;
}

std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::string LocalName(const std::string& windowsName) {
  const bool absolute = !windowsName.empty() && (windowsName[0] == '\\' || windowsName[0] == '/');
  std::string path = absolute ? "/" : "";
  bool resolving = true;  // once a component is missing, nothing below it exists
  for (const std::string& component : Components(windowsName)) {
    const std::string folder = path;
    if (!path.empty() && path.back() != '/') path += '/';
    if (resolving && component != "." && component != "..") {
      std::vector<std::string> matches;
      if (!ListIgnoringCase(folder, component, &matches)) {
        // A folder that may be entered but not listed: only the exact name can be found.
        resolving = EntryExists(path + component);
      } else if (matches.size() > 1) {
        throw Exception::CreateFmt("The name \"%s\" is ambiguous: \"%s\" and \"%s\" differ only in letter case",
                                   {windowsName, path + matches[0], path + matches[1]});
      } else if (matches.size() == 1) {
        path += matches[0];
        continue;
      } else {
        resolving = false;
      }
    }
    path += component;
  }
  return path;
}

}  // namespace quillmend
