#include "widgets/backend.h"
#include "widgets/headless/headless.h"

namespace quillmend::widgets {
namespace headless {

std::vector<std::string>& ShownMessages() {
  static std::vector<std::string> messages;
  return messages;
}

std::vector<std::string>& ShownWarnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

}  // namespace headless

namespace backend {

void CreateWindows(TForm&) {}
void Run(TApplication&, TForm&) {}
void ShowErrorBox(const std::string& text) { headless::ShownMessages().push_back(text); }

void ShowWarningBox(const std::string& text) { headless::ShownWarnings().push_back(text); }

}  // namespace backend
}  // namespace quillmend::widgets
