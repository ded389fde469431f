// The console control handler of quillmend-cli.exe, called as the system calls
// it: every event asks the run to stop at the next file, and for a closed
// console, a logoff or a shutdown (after which the process ends as soon as the
// handler returns) it holds the process until the run is over, so that a swap
// under way is finished. Neither Wine nor a test can close a console for real.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cli/win32/console_win.h"
#include "tests/support/thread.h"

namespace quillmend::cli::win32 {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ConsoleEventTest, EveryEventStopsTheRunAndAnEndingOneWaitsForIt) {
  struct Row {
    const char* name;
    DWORD event;
    bool endsTheProcess;
  };
  const Row rows[] = {
      {"Ctrl+C", CTRL_C_EVENT, false},
      {"Ctrl+Break", CTRL_BREAK_EVENT, false},
      {"the console closed", CTRL_CLOSE_EVENT, true},
      {"logoff", CTRL_LOGOFF_EVENT, true},
      {"shutdown", CTRL_SHUTDOWN_EVENT, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StopOnConsoleEvent stop;
    EXPECT_FALSE(StopOnConsoleEvent::Requested());
    std::atomic<bool> returned{false};
    BOOL handled = FALSE;
    {
      testing::Thread system([&] {
        handled = OnConsoleEvent(row.event);
        returned = true;
      });
      // Long enough for a handler that does not wait to have returned.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(StopOnConsoleEvent::Requested());
      EXPECT_EQ(returned.load(), !row.endsTheProcess)
          << (row.endsTheProcess ? "the process would end inside the run" : "the run is held for a key press");
      const auto finished = Clock::now();
      stop.Finished();
      system.Join();
      EXPECT_LT(Clock::now() - finished, std::chrono::seconds(1)) << "the run's end lets the process go at once";
    }
    EXPECT_TRUE(handled);
  }
}

TEST(ConsoleEventTest, AfterTheRunAClosedConsoleEndsTheProcessAtOnce) {
  StopOnConsoleEvent stop;
  stop.Finished();
  const auto start = Clock::now();
  EXPECT_TRUE(OnConsoleEvent(CTRL_CLOSE_EVENT));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace quillmend::cli::win32
