#pragma once
// GoogleTest's own place for a port's additions, taken before its default
// (cmake/GoogleTest.cmake, Windows build only). The win32 thread model of
// MinGW-w64 has no std::mutex or std::condition_variable, which GoogleTest
// needs for its Notification alone: this one waits on an atomic flag instead.

#include <atomic>
#include <chrono>
#include <thread>

namespace testing::internal {

// Lets threads that GoogleTest starts wait until their starter says go.
class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal

#define GTEST_HAS_NOTIFICATION_ 1
