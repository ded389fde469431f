#pragma once
// The system for a form whose start-up never runs: any question put to it is a
// test failure, so such a test never reads the real registry.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/system_info.h"

namespace quillmend::testing {

class NeverAskedSystemInfo final : public SystemInfo {
 public:
  unsigned GetSystemDirectoryA(char*, unsigned) override {
    ADD_FAILURE() << "the system directory was asked for";
    return 0;
  }
  std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string& path) override {
    ADD_FAILURE() << "the registry was asked for " << path;
    return nullptr;
  }
  bool IsElevated() override {
    ADD_FAILURE() << "whether the process is elevated was asked";
    return false;
  }
};

inline SystemInfo& SystemNeverAsked() {
  static NeverAskedSystemInfo system;
  return system;
}

}  // namespace quillmend::testing
