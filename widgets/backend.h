#pragma once
// What the window system's side of the layer provides to the application
// object. Exactly one side is linked: win32/ or headless/.

#include <string>

namespace quillmend::widgets {
class TApplication;
class TForm;

namespace backend {

// Gives the form and all its controls their (hidden) windows.
void CreateWindows(TForm& form);
// The message loop of TApplication::Run.
void Run(TApplication& application, TForm& mainForm);
// A modal error message box with one OK button.
void ShowErrorBox(const std::string& text);
// The same with the warning icon and sound.
void ShowWarningBox(const std::string& text);

}  // namespace backend
}  // namespace quillmend::widgets
