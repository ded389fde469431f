#pragma once
// Every file and folder below a folder with its content and its last-write
// time, for tests that check a command that only reads left all of it alone.

#include <filesystem>
#include <map>
#include <string>

namespace quillmend::testing {

struct FileStamp {
  std::string content;  // empty for a folder
  bool folder = false;
  std::filesystem::file_time_type written;
  bool operator==(const FileStamp& other) const {
    return content == other.content && folder == other.folder && written == other.written;
  }
};
using FileStamps = std::map<std::string, FileStamp>;  // by path relative to the folder

// Sets every file's last-write time an hour back (and a folder's where it can), so that any write
// afterwards shows in the stamps however coarse the clock.
void AgeEverything(const std::string& folder);
FileStamps StampsUnder(const std::string& folder);

}  // namespace quillmend::testing
