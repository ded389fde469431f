#include "app/main_frm_control_ids.h"

#include <cstddef>

#include "app/main_frm_layout.h"

namespace quillmend {

std::map<std::string, int> MainFormControlIds() {
  constexpr int kFirstId = 100;
  std::map<std::string, int> ids;
  for (std::size_t row = 0; row < layout::kMainComponents.size(); ++row) {
    ids[layout::kMainComponents[row].name] = kFirstId + static_cast<int>(row);
  }
  return ids;
}

}  // namespace quillmend
