#include "tests/support/this_program.h"

#include "platform/win32/windows_api.h"

namespace quillmend::testing {

std::string ThisProgram() {
  char self[MAX_PATH] = "";
  return std::string(self, ::GetModuleFileNameA(nullptr, self, sizeof self));
}

std::string BesideThisProgram(const std::string& relative) {
  const std::string self = ThisProgram();
  const std::string path = self.substr(0, self.find_last_of("\\/") + 1) + relative;
  char full[MAX_PATH] = "";
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length != 0 && length < sizeof full ? std::string(full, length) : path;
}

}  // namespace quillmend::testing
