#pragma once
// The seams of NativeSystemInfo() on Windows, for tests: the call that opens
// the registry key, so that the rights asked for can be seen, and the step
// that turns a value's bytes into text, so that it can be handed bytes after
// the data that are not zero.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/system_info.h"
#include "platform/win32/windows_api.h"

namespace quillmend::win32 {

using OpenKeyCall = decltype(&::RegOpenKeyExA);

// The system's answers, with the registry key opened through `openKey`;
// NativeSystemInfo() uses RegOpenKeyExA itself.
std::unique_ptr<SystemInfo> CreateSystemInfo(OpenKeyCall openKey);

// The text of a string value from the `size` bytes the query gave: up to the
// first null, or all of them when there is none. Nothing after them is read.
std::string RegistryText(const BYTE* data, std::size_t size);

}  // namespace quillmend::win32
