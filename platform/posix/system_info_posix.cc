// Off Windows there is no system directory and no registry; root counts as
// elevated.

#include "platform/system_info.h"

#include <unistd.h>

namespace quillmend {
namespace {

class PosixSystemInfo final : public SystemInfo {
 public:
  unsigned GetSystemDirectoryA(char* /*buffer*/, unsigned /*size*/) override { return 0; }
  std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string& /*path*/) override { return nullptr; }
  bool IsElevated() override { return ::geteuid() == 0; }
};

}  // namespace

SystemInfo& NativeSystemInfo() {
  static PosixSystemInfo info;
  return info;
}

}  // namespace quillmend
