#pragma once
// The status codes a fix reports, and how a status label shows them.

#include <cstdint>

#include "widgets/controls.h"

namespace quillmend {

// An unsigned 8-bit code; every value is valid (7 to 255 show as a failure).
using TPatchStatus = std::uint8_t;
constexpr TPatchStatus psHidden = 0;
constexpr TPatchStatus psNothingToDo = 1;
constexpr TPatchStatus psFailed = 2;
constexpr TPatchStatus psApplied = 3;
constexpr TPatchStatus psAlreadyApplied = 4;
constexpr TPatchStatus psRemoved = 5;
constexpr TPatchStatus psUninstallFailed = 6;

// Sets text, colour and visibility of the label; psHidden empties and hides it
// and keeps its colour.
void ShowStatus(widgets::TLabel& statusLabel, TPatchStatus status);

}  // namespace quillmend
