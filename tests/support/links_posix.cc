// Links on POSIX systems.

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/links.h"
#include "tests/support/temp_dir.h"

namespace quillmend::testing {

bool MakeLink(Link kind, const std::string& target, const std::string& link) {
  std::error_code error;
  if (kind == Link::kHard) {
    std::filesystem::create_hard_link(LocalPath(target), LocalPath(link), error);
  } else {
    std::filesystem::create_symlink(LocalPath(target), LocalPath(link), error);
  }
  return !error;
}

bool Listed(const std::string& name) {
  return std::filesystem::exists(std::filesystem::symlink_status(LocalPath(name)));
}

bool RemoveLink(Link, const std::string& link) { return std::filesystem::remove(LocalPath(link)); }

}  // namespace quillmend::testing
