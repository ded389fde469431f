#include "tests/support/file_stamps.h"

#include <chrono>

#include "tests/support/temp_dir.h"

namespace quillmend::testing {

void AgeEverything(const std::string& folder) {
  const std::filesystem::file_time_type past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(LocalPath(folder))) {
    std::error_code ignored;
    // Folders too where the library can set their time (not on Windows, where
    // their own time still shows an entry made or removed in them).
    if (entry.is_directory()) {
      std::filesystem::last_write_time(entry.path(), past, ignored);
    } else {
      std::filesystem::last_write_time(entry.path(), past);
    }
  }
}

FileStamps StampsUnder(const std::string& folder) {
  FileStamps stamps;
  const std::filesystem::path root = LocalPath(folder);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    FileStamp stamp;
    stamp.folder = entry.is_directory();
    if (!stamp.folder) stamp.content = ReadFileBytes(entry.path().string());
    stamp.written = std::filesystem::last_write_time(entry.path());
    stamps[std::filesystem::relative(entry.path(), root).generic_string()] = stamp;
  }
  return stamps;
}

}  // namespace quillmend::testing
