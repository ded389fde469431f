#pragma once
// The side of the widget layer without a window system: controls only hold
// state, and message boxes are recorded for tests to read.

#include <string>
#include <vector>

namespace quillmend::widgets::headless {

// Every text shown in an error box so far, oldest first.
std::vector<std::string>& ShownMessages();
// Every text shown in a warning box so far, oldest first.
std::vector<std::string>& ShownWarnings();

}  // namespace quillmend::widgets::headless
