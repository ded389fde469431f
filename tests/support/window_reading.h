#pragma once
// Reading windows, in this process or another one: their texts and classes,
// a message box's text, and the system's DPI the designed sizes scale with.
// Windows tests only.

#include <string>

#include "platform/win32/windows_api.h"

namespace quillmend::testing {

// The whole text, however long.
std::string WindowText(HWND window);
// The class as it was registered ("Button" under Wine, "BUTTON" on Windows
// for the system's classes: compare those with SameClass).
std::string ClassOf(HWND window);
bool SameClass(HWND window, const std::string& className);
// A message box is a dialog of the class "#32770"; its text is the static
// control with the ID 0xFFFF.
bool IsMessageBox(HWND window);
std::string MessageBoxText(HWND box);

// The system's DPI: the same for every program of the session.
int Dpi();
// A designed position or edge at the system's DPI.
int Scaled(int designed);

}  // namespace quillmend::testing
