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

bool ConsoleFix::StopRequested() const {
  if (!stopRequested_ || !stopRequested_()) return false;
  stopSeen_ = true;
  return true;
}

}  // namespace quillmend::cli
