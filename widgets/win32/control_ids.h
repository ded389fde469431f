#pragma once
// The child-window ID of each control, by the control's name. UI automation
// and the dialog manager find controls by these IDs, so they must not depend
// on the order the windows happen to be made in. Set before the form's windows
// are made; a control without an ID of its own gets one from
// kFirstUnlistedControlId on.

#include <map>
#include <string>

#include "widgets/controls.h"

namespace quillmend::widgets::win32 {

constexpr int kFirstUnlistedControlId = 1000;

void SetControlIds(std::map<std::string, int> idsByName);

// The ID set for the control's name, or 0 when there is none.
int ListedControlId(const TControl& control);

}  // namespace quillmend::widgets::win32
