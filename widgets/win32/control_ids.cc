#include "widgets/win32/control_ids.h"

#include <utility>

namespace quillmend::widgets::win32 {
namespace {

std::map<std::string, int>& Ids() {
  static std::map<std::string, int> ids;
  return ids;
}

}  // namespace

void SetControlIds(std::map<std::string, int> idsByName) { Ids() = std::move(idsByName); }

int ListedControlId(const TControl& control) {
  const auto found = Ids().find(control.Name());
  return found == Ids().end() ? 0 : found->second;
}

}  // namespace quillmend::widgets::win32
