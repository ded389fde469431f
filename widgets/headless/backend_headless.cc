#include "widgets/backend.h"
#include "widgets/headless/headless.h"

namespace quillmend::widgets {
namespace headless {

std::vector<std::string>& ShownMessages() {
  static std::vector<std::string> messages;
  return messages;
}

}  // namespace headless

namespace backend {

void CreateWindows(TForm&) {}
void Run(TApplication&, TForm&) {}
void ShowErrorBox(const std::string& text) { headless::ShownMessages().push_back(text); }

}  // namespace backend
}  // namespace quillmend::widgets
