// The retry of a rename or a delete under another program's brief hold: how
// often it tries, how long it pauses, and that it never goes on past its
// bound, on a clock of the test's own.

#include "platform/hold_retry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace quillmend {
namespace {

class FakeClock : public RetryClock {
 public:
  explicit FakeClock(std::uint32_t start) : now(start) {}
  std::uint32_t Milliseconds() override { return now; }
  void Pause(std::uint32_t milliseconds) override {
    pauses.push_back(milliseconds);
    now += milliseconds;
  }
  std::uint32_t now;
  std::vector<std::uint32_t> pauses;
};

// Answers kHeld until its n-th try, which gives `last`; each try takes
// `cost` milliseconds of the clock.
struct Calls {
  int held;  // tries that meet the hold before the last one
  Attempt last;
  std::uint32_t cost;
};

std::uint32_t Sum(const std::vector<std::uint32_t>& values) {
  return std::accumulate(values.begin(), values.end(), 0u);
}

TEST(HoldRetryTest, TriesUntilTheHoldEndsOrTheBoundHasPassed) {
  constexpr int kForever = 1000000;
  struct Row {
    const char* name;
    Calls calls;
    std::uint32_t start;
    Attempt outcome;
    int tries;
    std::vector<std::uint32_t> pauses;  // empty with `paused` set: only their sum is checked
    std::uint32_t paused;
  };
  const Row rows[] = {
      {"no hold", {0, Attempt::kDone, 0}, 0, Attempt::kDone, 1, {}, 0},
      {"another failure: no second try", {0, Attempt::kFailed, 0}, 0, Attempt::kFailed, 1, {}, 0},
      {"the second try succeeds", {1, Attempt::kDone, 0}, 0, Attempt::kDone, 2, {10}, 10},
      {"the fifth try succeeds", {4, Attempt::kDone, 0}, 0, Attempt::kDone, 5, {10, 20, 40, 80}, 150},
      {"the seventh, pauses no longer than 100",
       {6, Attempt::kDone, 0},
       0,
       Attempt::kDone,
       7,
       {10, 20, 40, 80, 100, 100},
       350},
      {"held, then another failure", {2, Attempt::kFailed, 0}, 0, Attempt::kFailed, 3, {10, 20}, 30},
      {"held for longer than the bound",
       {kForever, Attempt::kDone, 0},
       0,
       Attempt::kHeld,
       14,
       {10, 20, 40, 80, 100, 100, 100, 100, 100, 100, 100, 100, 50},
       1000},
      {"the same across the counter's wrap", {kForever, Attempt::kDone, 0}, 0xFFFFFF00u, Attempt::kHeld, 14, {}, 1000},
      {"tries that take time count against the bound",
       {kForever, Attempt::kDone, 30},
       0,
       Attempt::kHeld,
       11,
       {},
       1000 - 10 * 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeClock clock(row.start);
    int tries = 0;
    const Attempt outcome = RetryWhileHeld(
        [&] {
          clock.now += row.calls.cost;
          return ++tries <= row.calls.held ? Attempt::kHeld : row.calls.last;
        },
        clock);
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(tries, row.tries);
    if (!row.pauses.empty()) {
      EXPECT_EQ(clock.pauses, row.pauses);
    }
    EXPECT_EQ(Sum(clock.pauses), row.paused);
    for (const std::uint32_t pause : clock.pauses) {
      EXPECT_GT(pause, 0u);
      EXPECT_LE(pause, 100u);
    }
    // Never past the bound: the last try starts by the first try plus 1 s.
    EXPECT_LE(clock.now - row.start, 1000u + row.calls.cost);
  }
}

TEST(HoldRetryTest, OnlyTheErrorsOfAHoldAreTriedAgain) {
  const std::uint32_t held[] = {5, 32, 33};  // access denied, sharing violation, lock violation
  const std::uint32_t other[] = {0, 2, 3, 80, 112, 123, 183, 206};
  for (const std::uint32_t code : held) EXPECT_TRUE(IsHoldError(code)) << code;
  for (const std::uint32_t code : other) EXPECT_FALSE(IsHoldError(code)) << code;
}

}  // namespace
}  // namespace quillmend
