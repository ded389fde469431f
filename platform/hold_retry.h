#pragma once
// Another program's brief hold on a file (a virus scanner, the search indexer,
// a backup agent opening a freshly written file for a moment) makes a rename
// or a delete on Windows fail with a sharing violation, a lock violation or
// access denied. The Windows side tries such a call again for a short,
// bounded time; this is that policy, apart from the calls, so that it is
// tested on every side.

#include <cstdint>
#include <functional>

namespace quillmend {

enum class Attempt {
  kDone,    // the call succeeded
  kHeld,    // it failed as it does while another program holds the file
  kFailed,  // it failed for any other reason: no try again
};

// Time as the retry sees it.
class RetryClock {
 public:
  virtual ~RetryClock() = default;
  // A millisecond counter that only goes forward (it may wrap around).
  virtual std::uint32_t Milliseconds() = 0;
  virtual void Pause(std::uint32_t milliseconds) = 0;
};

struct HoldRetryBound {
  std::uint32_t totalMilliseconds = 1000;  // from the first try to the last
  std::uint32_t firstPause = 10;           // doubled after each pause ...
  std::uint32_t longestPause = 100;        // ... up to this
};

// Runs `attempt`, and again after a pause for as long as it answers kHeld,
// until `bound.totalMilliseconds` have passed since the first try; no pause
// reaches beyond that. The answer of the last try.
Attempt RetryWhileHeld(const std::function<Attempt()>& attempt, RetryClock& clock, const HoldRetryBound& bound = {});

// Whether a Windows error code is one a brief hold gives: a sharing
// violation, a lock violation, access denied.
bool IsHoldError(std::uint32_t code);

}  // namespace quillmend
