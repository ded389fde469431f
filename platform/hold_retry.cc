#include "platform/hold_retry.h"

#include <algorithm>

namespace quillmend {
namespace {

constexpr std::uint32_t kAccessDenied = 5;       // ERROR_ACCESS_DENIED
constexpr std::uint32_t kSharingViolation = 32;  // ERROR_SHARING_VIOLATION
constexpr std::uint32_t kLockViolation = 33;     // ERROR_LOCK_VIOLATION

}  // namespace

Attempt RetryWhileHeld(const std::function<Attempt()>& attempt, RetryClock& clock, const HoldRetryBound& bound) {
  const std::uint32_t start = clock.Milliseconds();
  std::uint32_t pause = bound.firstPause;
  for (;;) {
    const Attempt outcome = attempt();
    if (outcome != Attempt::kHeld) return outcome;
    const std::uint32_t elapsed = clock.Milliseconds() - start;  // right across the counter's wrap
    if (elapsed >= bound.totalMilliseconds) return outcome;
    clock.Pause(std::min(pause, bound.totalMilliseconds - elapsed));
    pause = std::min(pause * 2, bound.longestPause);
  }
}

bool IsHoldError(std::uint32_t code) {
  return code == kSharingViolation || code == kLockViolation || code == kAccessDenied;
}

}  // namespace quillmend
