// The console side of quillmend-cli.exe: its output to a console and to a
// file, each in its code page; and its console control handler, called as the
// system calls it: every event asks the run to stop at the next file, and for a closed
// console, a logoff or a shutdown (after which the process ends as soon as the
// handler returns) it holds the process until the run is over, so that a swap
// under way is finished. Neither Wine nor a test can close a console for real.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cli/win32/console_win.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread.h"

namespace quillmend::cli::win32 {
namespace {

using Clock = std::chrono::steady_clock;

// "R\xE4D" is "R\u00E4D" in the ANSI code pages the tests run in; 0xE4 is
// another letter in the console's OEM code pages.
const char kAnsiText[] =
    "R\xE4"
    "D\n";

// While it lives, the process's standard output and error go to `handle`.
class StandardHandles {
 public:
  explicit StandardHandles(HANDLE handle)
      : out_(GetStdHandle(STD_OUTPUT_HANDLE)), err_(GetStdHandle(STD_ERROR_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
    SetStdHandle(STD_ERROR_HANDLE, handle);
  }
  ~StandardHandles() {
    SetStdHandle(STD_OUTPUT_HANDLE, out_);
    SetStdHandle(STD_ERROR_HANDLE, err_);
  }

 private:
  HANDLE out_, err_;
};

// Redirected without a console (a script's file, a service's log), lines go
// in the ANSI code page with CR LF, and the JSON document in UTF-8 as it is.
TEST(ConsoleOutputTest, ToAFileWithoutAConsole) {
  ASSERT_EQ(GetConsoleOutputCP(), 0u) << "the test runs without a console";
  const testing::TempDir dir;
  const std::string name = dir.Join("\\out.txt");
  {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
      const StandardHandles redirected(file);
      ConsoleOutput output;
      output.Out(kAnsiText);
      output.Err(kAnsiText);
      output.OutUtf8(AnsiToUtf8(kAnsiText));
    }
    CloseHandle(file);
  }
  EXPECT_EQ(testing::ReadFileBytes(name),
            "R\xE4"
            "D\r\nR\xE4"
            "D\r\nR\xC3\xA4"
            "D\n");
}

// To a console the text goes as the characters it means, whatever the
// console's own code page.
TEST(ConsoleOutputTest, ToAConsoleAsTheCharactersItMeans) {
  FreeConsole();  // whatever the process was started with
  ASSERT_TRUE(AllocConsole()) << "error " << GetLastError();
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  {
    const StandardHandles toTheConsole(console);
    ConsoleOutput output;
    output.Out(kAnsiText);
    output.Err(kAnsiText);
    output.OutUtf8(AnsiToUtf8(kAnsiText));
  }
  wchar_t shown[3][4] = {};
  for (SHORT line = 0; line < 3; ++line) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, shown[line], 3, COORD{0, line}, &read);
    EXPECT_EQ(std::wstring(shown[line], read), L"R\u00E4D") << "line " << line;
  }
  CloseHandle(console);
  FreeConsole();
}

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
