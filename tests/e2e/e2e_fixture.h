#pragma once
// One scenario: a sandbox installation of its own under C:\quillmend-e2e,
// registered for the tool, and the real Quillmend.exe started on it. The
// sandbox, the registry value and the program are gone again afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_frm_layout.h"
#include "tests/e2e/app_driver.h"
#include "tests/e2e/sandbox.h"
#include "tests/support/window_reading.h"

namespace quillmend::e2e {

// The colours of the status texts, as GetPixel gives them.
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The system's DPI and the designed sizes at it, for this program as for the one it drives.
using testing::Dpi;
using testing::Scaled;
// Where the layout row puts its control at the system's DPI, relative to the
// window's client area; an auto-sized label showing `text` in the row's font,
// as GDI measures it here.
Bounds DesignedBounds(const layout::ComponentLayout& row, const std::string& text);
std::string BoundsText(const Bounds& bounds);

// A library file with the content of a RAD Studio update: the sandbox's own
// with one byte of its filler changed, its jump byte unpatched.
std::string Updated(const SandboxFile& file);
// The refusal of a ".org" beside `file` that is not its original, as both
// programs word it.
std::string NotTheOriginal(const std::string& file);

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the files, with the registry value naming the sandbox (nullopt:
  // no value at all).
  void Install(const std::vector<SandboxFile>& files, std::optional<std::string> rootDirValue);
  void Install(bool withSystemPas = false) { Install(Sandbox(withSystemPas), installation_.rootDir); }
  // Places the sandbox in a folder below the scenario's own, `relative`
  // beginning with a backslash; names of any length (written through the
  // "\\?\" form) are removed again with the sandbox. Before Install.
  void MoveRootDir(const std::string& relative);
  // Ends the program and removes the sandbox, for the next row of a table.
  void Reset();

  // Starts Quillmend.exe.
  AppProcess& Launch();
  // Launch, then the window once visible (Window()). A failure says why when
  // the program ends or shows a message box first, or after kStartLimit.
  ::testing::AssertionResult Start();
  MainWindow& Window() { return *window_; }
  AppProcess& App() { return *app_; }

  // Full names as the test's own file helpers reach them (for a long RootDir,
  // in the "\\?\" form).
  std::string Name(SandboxRow row) const { return FullName(installation_, files_.at(row)); }
  // RootDir as the registry gives it to the tool.
  const std::string& RootDir() const { return rootDir_; }
  const SandboxFile& File(SandboxRow row) const { return files_.at(row); }
  const Installation& Dirs() const { return installation_; }

  // The status label shows text in colour, at its designed right edge.
  void ExpectStatus(const char* label, const char* text, COLORREF colour);
  void ExpectHidden(const char* label);

  // Checks of what lies on disk: the five targets patched or not, the debug
  // System.dcu replaced or not, and no transient file anywhere.
  void ExpectDefaultHandlerTargets(bool patched);
  void ExpectSystemDcu(bool replaced);

 private:
  Installation installation_;
  std::string ownDir_;   // the scenario's own folder
  std::string rootDir_;  // ownDir_ unless moved
  std::vector<SandboxFile> files_;
  std::unique_ptr<AppProcess> app_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace quillmend::e2e
