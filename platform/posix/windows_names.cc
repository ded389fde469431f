#include "platform/posix/windows_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <vector>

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

// The name of the entry of `folder` that equals `component` but for case, or "".
std::string FindIgnoringCase(const std::string& folder, const std::string& component) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = readdir(dir.get())) {
    if (EqualIgnoringCase(entry->d_name, component) && (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0)) {
      best = entry->d_name;
    }
  }
  return best;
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
    if (resolving && component != "." && component != ".." && !EntryExists(path + component)) {
      const std::string match = FindIgnoringCase(folder, component);
      if (!match.empty()) {
        path += match;
        continue;
      }
      resolving = false;
    }
    path += component;
  }
  return path;
}

}  // namespace quillmend
