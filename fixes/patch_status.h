#pragma once
// The status codes a fix reports, and how a status label shows them.

#include <cstdint>

#include "widgets/controls.h"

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

// Sets text, colour and visibility of the label; psHidden empties and hides it
// and keeps its colour.
void ShowStatus(widgets::TLabel& statusLabel, TPatchStatus status);

}  // namespace quillmend
