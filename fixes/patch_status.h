#pragma once
// The status codes a fix reports, with the text and colour each shows as.

#include <cstdint>

namespace quillmend {

// An unsigned 8-bit code; every value is valid (7 to 255 show as a failure).
enum TPatchStatus : std::uint8_t {
  psHidden = 0,
  psNothingToDo = 1,
  psFailed = 2,
  psApplied = 3,
  psAlreadyApplied = 4,
  psRemoved = 5,
  psUninstallFailed = 6,
};

struct StatusDisplay {
  const char* text;
  std::uint32_t color;  // 0x00BBGGRR
};

// How a non-zero code shows; psHidden has no text and keeps the colour shown before.
StatusDisplay DisplayOf(TPatchStatus status);

}  // namespace quillmend
