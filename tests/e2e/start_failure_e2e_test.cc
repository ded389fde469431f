// A start that goes wrong says why, as soon as it is decided: what the driver
// waited for, how long, and what became of the program.

#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/this_program.h"

namespace quillmend::e2e {
namespace {

TEST_F(E2eTest, AStartThatShowsAMessageInsteadSaysWhichAtOnce) {
  Install(Sandbox(false), std::nullopt);
  const ::testing::AssertionResult started = Start();
  ASSERT_FALSE(started);
  const std::string message = started.message();
  for (const char* part :
       {"did not show its main window", " ms of at most ",
        "it shows a message box: \"Cannot obtain Delphi root directory. Is Delphi 2007 installed?\""})
    EXPECT_NE(message.find(part), std::string::npos) << "no \"" << part << "\" in: " << message;
  EXPECT_FALSE(App().Running()) << "not ended after the failed start";
}

// Another program of the build that ends at once: wait_for_window without its arguments exits with 2.
TEST_F(E2eTest, AProgramThatEndsBeforeItsWindowGivesItsExitCode) {
  AppProcess app(testing::BesideThisProgram("wait_for_window.exe"));
  EXPECT_EQ(app.WaitForMainWindow(), nullptr);
  EXPECT_FALSE(app.Running());
  EXPECT_EQ(app.State(), "it ended with exit code 2 (0x00000002)");
}

}  // namespace
}  // namespace quillmend::e2e
