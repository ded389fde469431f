/*
 * Answers queries for the system directory and a registry value from fields a test sets, and
 * records what was asked. A Key reads those fields through its owner when called, so a change made
 * while it is open shows, and the owner must outlive it.
 */
#include "tests/support/fake_system_info.h"

#include <algorithm>
#include <cstring>

#include "platform/exception.h"

namespace quillmend::testing {
namespace {

class Key final : public SystemInfo::RegistryKey {
 public:
  explicit Key(FakeSystemInfo& owner) : owner_(owner) { ++owner_.keysOpen; }
  ~Key() override { --owner_.keysOpen; }
  bool ValueExists(const std::string& name) override { return name == "RootDir" && owner_.rootDir.has_value(); }
  std::string ReadString(const std::string& name) override {
    if (!ValueExists(name)) throw Exception("no such value");
    if (!owner_.rootDirIsText) throw Exception("Invalid data type for '" + name + "'");
    return *owner_.rootDir;
  }

 private:
  FakeSystemInfo& owner_;
};

}  // namespace

unsigned FakeSystemInfo::GetSystemDirectoryA(char* buffer, unsigned size) {
  // Indexed by the queries made before this one: two directories give entries 0, 1, 1. The list
  // must not be empty.
  const std::string& dir = systemDirs[std::min(bufferSizesAsked.size(), systemDirs.size() - 1)];
  bufferSizesAsked.push_back(size);
  if (dir.empty()) return 0;
  const auto length = static_cast<unsigned>(dir.size());
  // For 19 characters, a size of 19 returns 20 and writes nothing, while 20 copies the text and
  // returns 19.
  if (length + 1 > size) return length + 1;
  std::memcpy(buffer, dir.c_str(), length + 1);
  return length;
}

std::unique_ptr<SystemInfo::RegistryKey> FakeSystemInfo::OpenLocalMachineKeyReadOnly(const std::string& path) {
  keysOpened.push_back(path);
  if (!keyExists) return nullptr;
  return std::make_unique<Key>(*this);
}

}  // namespace quillmend::testing
