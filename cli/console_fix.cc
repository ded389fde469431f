#include "cli/console_fix.h"

namespace quillmend::cli {

bool ConsoleFix::Selected() const {
  if (!asked_ || withdrawn_) return false;
  if (StopRequested()) {
    leftOutByStop_ = true;
    return false;
  }
  return true;
}

}  // namespace quillmend::cli
