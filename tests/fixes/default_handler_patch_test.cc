// The DefaultHandler patch over real files: each state a target can be in, both
// directions, failures that stop the walk at their row, the two spellings of
// each target reaching one file, and leftovers of interrupted runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fixes/default_handler_patch.h"
#include "fixes/patch_status.h"
#include "platform/exception.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/installation.h"
#include "tests/support/recording_fix_reporter.h"

namespace quillmend {
namespace {

using testing::ContentNames;
using testing::DescribedFilesUnder;
using testing::Installation;
using testing::Patched;
using testing::RecordingFixReporter;
using testing::TargetNames;
using testing::Unpatched;
using testing::WriteFileBytes;
using Files = std::map<std::string, std::string>;

constexpr std::uint32_t kGreen = 0x008000, kBlue = 0xFF0000, kRed = 0x0000FF;

// The fix's last status shows that text in that colour.
void ExpectShows(const RecordingFixReporter& fix, const char* text, std::uint32_t color) {
  ASSERT_NE(fix.Status(), psHidden) << "expected " << text;
  EXPECT_STREQ(DisplayOf(fix.Status()).text, text);
  EXPECT_EQ(DisplayOf(fix.Status()).color, color);
}

// The contents a target row can hold: its unpatched and patched code, and an
// unpatched copy from before an earlier patch (what a ".org" holds).
ContentNames RowContents(int row) {
  // The third content is a different unpatched file. It lets a test tell whether an uninstall
  // brought back the ".org" ("original") or merely left or undid the current file ("unpatched").
  return {{Unpatched(row), "unpatched"}, {Patched(row), "patched"}, {Unpatched(row, 1), "original"}};
}
ContentNames AllRowContents() {
  // Joins the contents of all five rows, so that code written to the wrong row's file is still
  // recognised as patched or unpatched. Tests that fill a single row can do with RowContents.
  ContentNames names;
  for (int row = 1; row <= 5; ++row)
    for (auto [content, name] : RowContents(row)) names.emplace_back(content, name);
  names.emplace_back(testing::UnsafeContent(), "unsafe");
  names.emplace_back("leftover", "leftover");
  return names;
}

class DefaultHandlerPatchTest : public ::testing::Test {
 protected:
  Files Disk() const { return DescribedFilesUnder(install_.Dirs().RootDir, AllRowContents()); }

  Installation install_;
  testing::RecordingFileSystem fs_;
  RecordingFixReporter fix_;
};

enum class Content { kAbsent, kUnpatched, kPatched, kOriginal };

// Gives the bytes to write for a state. Callers have to deal with kAbsent themselves: it yields an
// empty string, and writing that would create an empty file, which is not the same as none.
std::string ContentOf(int row, Content c) {
  switch (c) {
    case Content::kUnpatched: return Unpatched(row);
    case Content::kPatched: return Patched(row);
    case Content::kOriginal: return Unpatched(row, 1);
    case Content::kAbsent: break;
  }
  return {};
}

enum class Outcome { kChanged, kUnchanged, kRaises };

// Why a direction raises: no target holds the patch after an install, a
// target is missing beside its ".org", the ".org" is not the target's original,
// or a patched target's ".org" is gone.
enum class Failure { kNone, kNothingPatched, kCutShort, kNotOriginal, kOriginalGone };

// What one direction should do to a target: how it ends, and what the file and its ".org" hold
// afterwards. The failure matters only with kRaises, where it picks the expected message.
struct Side {
  Outcome outcome;
  Content file, org;  // after the run
  Failure failure = Failure::kNone;
};

// Without the advice of a reporter that gives none.
std::string NothingPatched(const TInstallDirs& dirs) {
  return "No file could be patched: neither the library folder \"" + dirs.RootDir + "\\lib\" nor the system folder \"" +
         dirs.SystemDir + "\" holds a file with the code that this patch changes.";
}

std::string NotOriginal(const std::string& fileName) {
  return "\"" + fileName + ".org\" is not the original of \"" + fileName +
         "\": it holds other content (a RAD Studio update may have replaced the library after an earlier Patch). "
         "Move \"" +
         fileName + ".org\" away, then try again.";
}

std::string OriginalGone(const std::string& fileName) {
  return "\"" + fileName + "\" holds the patch, but its original \"" + fileName +
         ".org\" is gone: Uninstall cannot put it back.";
}

// Takes the name as the install spells it, because it is the install that raises this message.
std::string CutShort(const std::string& fileName) {
  return "\"" + fileName + "\" is missing; its original is kept in \"" + fileName + ".org\". Uninstall puts it back.";
}

// Each state of one target, the other rows absent: an install that leaves no
// target with the patch is a failure, and so is a target missing beside its
// ".org" (a swap cut short), which the uninstall finishes. A ".org" is trusted
// only as the target's original: the unpatched target byte for byte for a
// Patch, the patched target but for its jump byte for an Uninstall.
TEST_F(DefaultHandlerPatchTest, EachStateOfATargetInBothDirections) {
  struct Case {
    const char* name;
    Content file, org;  // before the run
    Side install, uninstall;
  } const cases[] = {
      // clang-format off
      {"file absent, no .org", Content::kAbsent, Content::kAbsent,
       {Outcome::kRaises, Content::kAbsent, Content::kAbsent, Failure::kNothingPatched},
       {Outcome::kUnchanged, Content::kAbsent, Content::kAbsent}},
      {"unpatched, no .org", Content::kUnpatched, Content::kAbsent,
       {Outcome::kChanged, Content::kPatched, Content::kUnpatched},
       {Outcome::kUnchanged, Content::kUnpatched, Content::kAbsent}},
      {"patched, its original as .org", Content::kPatched, Content::kUnpatched,
       {Outcome::kUnchanged, Content::kPatched, Content::kUnpatched},
       {Outcome::kChanged, Content::kUnpatched, Content::kAbsent}},
      {"patched, an older version as .org", Content::kPatched, Content::kOriginal,
       {Outcome::kUnchanged, Content::kPatched, Content::kOriginal},
       {Outcome::kRaises, Content::kPatched, Content::kOriginal, Failure::kNotOriginal}},
      {"patched, itself as .org", Content::kPatched, Content::kPatched,
       {Outcome::kUnchanged, Content::kPatched, Content::kPatched},
       {Outcome::kRaises, Content::kPatched, Content::kPatched, Failure::kNotOriginal}},
      {"patched, no .org", Content::kPatched, Content::kAbsent,
       {Outcome::kUnchanged, Content::kPatched, Content::kAbsent},
       {Outcome::kRaises, Content::kPatched, Content::kAbsent, Failure::kOriginalGone}},
      {"unpatched, its copy as .org", Content::kUnpatched, Content::kUnpatched,
       {Outcome::kChanged, Content::kPatched, Content::kUnpatched},
       {Outcome::kChanged, Content::kUnpatched, Content::kAbsent}},
      // An update replaced the library after an earlier Patch.
      {"unpatched, an older version as .org", Content::kUnpatched, Content::kOriginal,
       {Outcome::kRaises, Content::kUnpatched, Content::kOriginal, Failure::kNotOriginal},
       {Outcome::kRaises, Content::kUnpatched, Content::kOriginal, Failure::kNotOriginal}},
      {"unpatched, its patched copy as .org", Content::kUnpatched, Content::kPatched,
       {Outcome::kRaises, Content::kUnpatched, Content::kPatched, Failure::kNotOriginal},
       {Outcome::kRaises, Content::kUnpatched, Content::kPatched, Failure::kNotOriginal}},
      {"file absent, .org present", Content::kAbsent, Content::kOriginal,
       {Outcome::kRaises, Content::kAbsent, Content::kOriginal, Failure::kCutShort},
       {Outcome::kChanged, Content::kOriginal, Content::kAbsent}},
      // clang-format on
  };
  for (int row = 1; row <= 5; ++row) {
    for (const Case& c : cases) {
      for (const bool installing : {true, false}) {
        SCOPED_TRACE("row " + std::to_string(row) + ", " + c.name + (installing ? ", install" : ", uninstall"));
        Installation install;
        const TargetNames target = install.Target(row);
        if (c.file != Content::kAbsent) WriteFileBytes(target.onDisk, ContentOf(row, c.file));
        if (c.org != Content::kAbsent) WriteFileBytes(target.onDisk + ".org", ContentOf(row, c.org));
        RecordingFixReporter fix;
        const Side& expected = installing ? c.install : c.uninstall;

        try {
          if (installing) {
            ApplyDefaultHandlerPatch(install.Dirs(), fix, NativeFileSystem());
          } else {
            RemoveDefaultHandlerPatch(install.Dirs(), fix, NativeFileSystem());
          }
          EXPECT_NE(expected.outcome, Outcome::kRaises) << "nothing raised";
        } catch (const Exception& e) {
          EXPECT_EQ(expected.outcome, Outcome::kRaises) << e.what();
          const std::string& name = installing ? target.installName : target.uninstallName;
          EXPECT_EQ(e.what(), expected.failure == Failure::kCutShort       ? CutShort(name)
                              : expected.failure == Failure::kNotOriginal  ? NotOriginal(name)
                              : expected.failure == Failure::kOriginalGone ? OriginalGone(name)
                                                                           : NothingPatched(install.Dirs()));
        }

        if (expected.outcome == Outcome::kRaises) {
          ExpectShows(fix, installing ? "Patch failed" : "Uninstall failed", kRed);
        } else if (installing) {
          ExpectShows(fix, expected.outcome == Outcome::kChanged ? "Patch applied" : "Already applied",
                      expected.outcome == Outcome::kChanged ? kGreen : kBlue);
        } else {
          ExpectShows(fix, expected.outcome == Outcome::kChanged ? "Patch removed" : "Nothing to do",
                      expected.outcome == Outcome::kChanged ? kGreen : kBlue);
        }
        // Nothing else is left beside the target, nor anywhere else.
        Files files;
        const ContentNames names = RowContents(row);
        const auto nameOf = [&](Content content) {
          return content == Content::kOriginal ? "original" : content == Content::kPatched ? "patched" : "unpatched";
        };
        if (expected.file != Content::kAbsent) files[target.relative] = nameOf(expected.file);
        if (expected.org != Content::kAbsent) files[target.relative + ".org"] = nameOf(expected.org);
        EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, names), files);
      }
    }
  }
}

TEST_F(DefaultHandlerPatchTest, AnInstallFailureStopsAtItsRowAndKeepsTheRowsBefore) {
  for (const int failing : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("row " + std::to_string(failing) + " unsafe");
    Installation install;
    testing::RecordingFileSystem fs;
    RecordingFixReporter fix;
    for (int row = 1; row <= 5; ++row)
      WriteFileBytes(install.Target(row).onDisk, row == failing ? testing::UnsafeContent() : Unpatched(row));

    try {
      ApplyDefaultHandlerPatch(install.Dirs(), fix, fs);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                "It is unsafe to patch the file \"" + install.Target(failing).installName + "\"");
    }

    ExpectShows(fix, "Patch failed", kRed);
    Files expected;
    for (int row = 1; row <= 5; ++row) {
      const TargetNames target = install.Target(row);
      if (row < failing) {
        expected[target.relative] = "patched";
        expected[target.relative + ".org"] = "unpatched";
      } else {
        expected[target.relative] = row == failing ? "unsafe" : "unpatched";
      }
      if (row > failing) {
        EXPECT_FALSE(fs.Named(target.installName)) << "row " << row << " was looked at";
      }
    }
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, AllRowContents()), expected);
  }
}

TEST_F(DefaultHandlerPatchTest, AnUninstallFailureStopsAtItsRowAndKeepsTheRowsBefore) {
  for (const int failing : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("row " + std::to_string(failing) + " has a folder where its patched file is to be parked");
    Installation install;
    testing::RecordingFileSystem fs;
    RecordingFixReporter fix;
    for (int row = 1; row <= 5; ++row) {
      const TargetNames target = install.Target(row);
      WriteFileBytes(target.onDisk, Patched(row));
      WriteFileBytes(target.onDisk + ".org", Unpatched(row));
    }
    testing::MakeFolder(install.Target(failing).onDisk + ".restorefile");

    try {
      RemoveDefaultHandlerPatch(install.Dirs(), fix, fs);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                "\"" + install.Target(failing).uninstallName + ".restorefile\" is a folder, not a file");
    }

    ExpectShows(fix, "Uninstall failed", kRed);
    Files expected;
    for (int row = 1; row <= 5; ++row) {
      const TargetNames target = install.Target(row);
      if (row < failing) {
        expected[target.relative] = "unpatched";
      } else {
        expected[target.relative] = "patched";
        expected[target.relative + ".org"] = "unpatched";
      }
      if (row > failing) {
        EXPECT_FALSE(fs.Named(target.uninstallName)) << "row " << row << " was touched";
      }
    }
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, AllRowContents()), expected);
  }
}

// A target that cannot be looked at (a name too long, a folder that may not be
// entered) is a failure at its row, never a target skipped as absent: skipped,
// the window would show the fix as applied with library files never patched.
TEST_F(DefaultHandlerPatchTest, ATargetThatCannotBeLookedAtFailsItsRow) {
  for (const bool installing : {true, false}) {
    for (int failing = 1; failing <= 5; ++failing) {
      SCOPED_TRACE(std::string(installing ? "install" : "uninstall") + ", row " + std::to_string(failing));
      Installation install;
      for (int row = 1; row <= 5; ++row) {
        const TargetNames target = install.Target(row);
        WriteFileBytes(target.onDisk, installing ? Unpatched(row) : Patched(row));
        if (!installing) WriteFileBytes(target.onDisk + ".org", Unpatched(row));
      }
      const TargetNames target = install.Target(failing);
      const std::string unanswerable = installing ? target.installName : target.uninstallName + ".org";
      testing::FaultInjectingFileSystem fs{NativeFileSystem()};
      fs.MakeUnanswerable(unanswerable);
      RecordingFixReporter fix;

      try {
        if (installing) {
          ApplyDefaultHandlerPatch(install.Dirs(), fix, fs);
        } else {
          RemoveDefaultHandlerPatch(install.Dirs(), fix, fs);
        }
        ADD_FAILURE() << "nothing raised";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + unanswerable + "\""), std::string::npos) << e.what();
      }

      ExpectShows(fix, installing ? "Patch failed" : "Uninstall failed", kRed);
      Files expected;
      for (int row = 1; row <= 5; ++row) {
        const std::string relative = install.Target(row).relative;
        if (installing) {
          expected[relative] = row < failing ? "patched" : "unpatched";
          if (row < failing) expected[relative + ".org"] = "unpatched";
        } else {
          expected[relative] = row < failing ? "unpatched" : "patched";
          if (row >= failing) expected[relative + ".org"] = "unpatched";
        }
      }
      EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, AllRowContents()), expected);
    }
  }
}

// Natively the disk is case-sensitive and the tool's name mapping has to find
// the one folder; under Wine the file system ignores case itself.
TEST_F(DefaultHandlerPatchTest, BothSpellingsOfATargetReachTheSameFile) {
  struct Case {
    const char* lib;
    const char* debug;
  } const cases[] = {{"Lib", "Debug"}, {"lib", "debug"}, {"lib", "Debug"}, {"LIB", "DEBUG"}};
  for (const Case& c : cases) {
    const std::string lib = c.lib, debug = c.debug;
    SCOPED_TRACE("on disk " + lib + "\\" + debug);
    Installation install;
    // The rows below RootDir, as this installation spells them.
    const std::pair<int, std::string> rows[] = {
        {1, lib + "\\Controls.dcu"},
        {2, lib + "\\" + debug + "\\Controls.dcu"},
        {4, lib + "\\release\\vcl.lib"},
        {5, lib + "\\" + debug + "\\vcl.lib"},
    };
    for (const auto& [row, relative] : rows) WriteFileBytes(install.Root("\\" + relative), Unpatched(row));
    RecordingFixReporter fix;

    ApplyDefaultHandlerPatch(install.Dirs(), fix, NativeFileSystem());

    ExpectShows(fix, "Patch applied", kGreen);
    Files patched, restored;
    for (const auto& [row, relative] : rows) {
      patched[relative] = "patched";
      patched[relative + ".org"] = "unpatched";
      restored[relative] = "unpatched";
    }
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, AllRowContents()), patched);

    RemoveDefaultHandlerPatch(install.Dirs(), fix, NativeFileSystem());

    ExpectShows(fix, "Patch removed", kGreen);
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, AllRowContents()), restored);
  }
}

// A ".restorefile" that is no copy the tool made goes to a kept name, never
// away, and only where a swap needs its name.
TEST_F(DefaultHandlerPatchTest, ALeftOverRestorefileIsClearedOnlyBesideARestorableTarget) {
  struct Case {
    const char* name;
    bool org;
    const char* status;
    Files after;
  };
  const std::string target = install_.Target(2).relative;
  const Case cases[] = {
      // clang-format off
      {"beside a target with .org", true, "Patch removed", {{target, "unpatched"}, {target + ".kept", "leftover"}}},
      {"beside a target without .org", false, "Nothing to do",
       {{target, "unpatched"}, {target + ".restorefile", "leftover"}}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    const TargetNames names = install.Target(2);
    WriteFileBytes(names.onDisk, c.org ? Patched(2) : Unpatched(2));
    if (c.org) WriteFileBytes(names.onDisk + ".org", Unpatched(2));
    WriteFileBytes(names.onDisk + ".restorefile", "leftover");
    RecordingFixReporter fix;

    RemoveDefaultHandlerPatch(install.Dirs(), fix, NativeFileSystem());

    ExpectShows(fix, c.status, c.org ? kGreen : kBlue);
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, AllRowContents()), c.after);
  }
}

// "Patch applied" or "Already applied" only while some target holds the
// patch; a target missing among patched ones is skipped as before.
TEST_F(DefaultHandlerPatchTest, APatchAfterWhichNoTargetHoldsThePatchFails) {
  struct Case {
    const char* name;
    std::map<int, std::string> rows;  // content by row; the others absent
    const char* status;
  } const cases[] = {
      {"no target exists", {}, "Patch failed"},
      {"no target holds a signature",
       {{1, "no code"}, {2, "no code"}, {3, "no code"}, {4, "no code"}, {5, "no code"}},
       "Patch failed"},
      {"one target patched, the others absent", {{3, Patched(3)}}, "Already applied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    for (const auto& [row, content] : c.rows) WriteFileBytes(install.Target(row).onDisk, content);
    const Files before = DescribedFilesUnder(install.Dirs().RootDir, AllRowContents());
    RecordingFixReporter fix;
    std::string failure;
    try {
      ApplyDefaultHandlerPatch(install.Dirs(), fix, NativeFileSystem());
    } catch (const Exception& e) {
      failure = e.what();
    }

    const bool fails = std::string(c.status) == "Patch failed";
    EXPECT_EQ(failure, fails ? NothingPatched(install.Dirs()) : "");
    ExpectShows(fix, c.status, fails ? kRed : kBlue);
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, AllRowContents()), before);
  }
}

// The fix adds to the message of a walk that patched nothing the advice its
// reporter gives, in the front end's own terms (the window's test covers when
// it gives one), and nothing where it gives none.
TEST_F(DefaultHandlerPatchTest, AWalkThatPatchedNothingEndsWithTheReportersAdvice) {
  class Advising : public RecordingFixReporter {
   public:
    explicit Advising(std::string advice) : advice_(std::move(advice)) {}
    std::string RunTheLaterFixAloneAdvice() const override { return advice_; }

   private:
    std::string advice_;
  };
  for (const bool advice : {true, false}) {
    SCOPED_TRACE(advice ? "advice" : "none");
    Installation install;
    Advising fix(advice ? "Leave this fix out." : "");
    std::string failure;
    try {
      ApplyDefaultHandlerPatch(install.Dirs(), fix, NativeFileSystem());
    } catch (const Exception& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure, NothingPatched(install.Dirs()) + (advice ? " Leave this fix out." : ""));
    ExpectShows(fix, "Patch failed", kRed);
  }
}

// A run stopped between the two renames of a swap leaves the target missing
// beside its ".org". Patch fails there, naming both; Uninstall gives the
// ".org" its name back and removes what the stopped run left only when it is
// that original (with its jump byte patched); anything else goes to the kept
// names in the order of the transient names.
TEST_F(DefaultHandlerPatchTest, ASwapCutShortFailsThePatchAndTheUninstallFinishesIt) {
  struct Case {
    const char* name;
    Files beside;                   // beside row 2's missing file, by suffix
    std::vector<const char*> kept;  // under ".kept", ".kept-2", ..., after the uninstall
  } const cases[] = {
      // clang-format off
      {"a patch stopped after its first rename",
       {{".org", "original"}, {".patch.tmp", "patched original"}}, {}},
      {"an uninstall stopped after its first rename",
       {{".org", "original"}, {".restorefile", "patched original"}}, {}},
      {"an uninstall over a leftover .restorefile, stopped after its first rename",
       {{".org", "original"}, {".restorefile", "leftover"}, {".delete_temporary.tmp", "patched original"}},
       {"leftover"}},
      {"transient names holding what the tool did not make",
       {{".org", "original"}, {".patch.tmp", "patched"}, {".restorefile", "leftover"},
        {".delete_temporary.tmp", "original"}},
       {"patched", "leftover"}},
      // Only the jump byte that a Patch finds makes the tool's patched copy.
      {"a second 0x75 beside the jump byte",
       {{".org", "two 0x75"}, {".patch.tmp", "both turned"}, {".restorefile", "the other turned"},
        {".delete_temporary.tmp", "the jump turned"}},
       {"both turned", "the other turned"}},
      // clang-format on
  };
  // The original with a lone 0x75 in its filler, which is no jump byte.
  const std::string twoJumps = Unpatched(2, 1).replace(10, 1, 1, '\x75');
  const std::size_t jump = [] {
    const std::string a = Unpatched(2, 1), b = Patched(2, 1);
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
  }();
  const auto turned = [](std::string content, std::size_t at) { return content.replace(at, 1, 1, '\xEB'); };
  const std::map<std::string, std::string> contents = {{"original", Unpatched(2, 1)},
                                                       {"patched original", Patched(2, 1)},
                                                       {"patched", Patched(2)},
                                                       {"leftover", "leftover"},
                                                       {"two 0x75", twoJumps},
                                                       {"both turned", turned(turned(twoJumps, 10), jump)},
                                                       {"the other turned", turned(twoJumps, 10)},
                                                       {"the jump turned", turned(twoJumps, jump)}};
  ContentNames names = AllRowContents();
  for (const auto& [name, content] : contents)
    if (name != "original" && name != "patched" && name != "leftover") names.emplace_back(content, name);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    for (int row = 1; row <= 5; ++row)
      if (row != 2) WriteFileBytes(install.Target(row).onDisk, Unpatched(row));
    const TargetNames cut = install.Target(2);
    for (const auto& [suffix, content] : c.beside) WriteFileBytes(cut.onDisk + suffix, contents.at(content));
    testing::RecordingFileSystem fs;
    RecordingFixReporter fix;

    try {
      ApplyDefaultHandlerPatch(install.Dirs(), fix, fs);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), CutShort(cut.installName));
    }
    ExpectShows(fix, "Patch failed", kRed);
    Files expected = {{install.Target(1).relative, "patched"}, {install.Target(1).relative + ".org", "unpatched"}};
    for (const auto& [suffix, content] : c.beside) expected[cut.relative + suffix] = content;
    for (int row = 3; row <= 5; ++row) {
      expected[install.Target(row).relative] = "unpatched";
      EXPECT_FALSE(fs.Named(install.Target(row).installName)) << "row " << row << " was looked at";
    }
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, names), expected);

    RemoveDefaultHandlerPatch(install.Dirs(), fix, fs);

    ExpectShows(fix, "Patch removed", kGreen);
    expected = {{cut.relative, c.beside.at(".org")}};
    for (int row : {1, 3, 4, 5}) expected[install.Target(row).relative] = "unpatched";
    for (std::size_t i = 0; i < c.kept.size(); ++i)
      expected[cut.relative + ".kept" + (i == 0 ? "" : "-" + std::to_string(i + 1))] = c.kept[i];
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, names), expected);
  }
}

TEST_F(DefaultHandlerPatchTest, ASecondRunInARowChangesNothing) {
  for (int row = 1; row <= 5; ++row) WriteFileBytes(install_.Target(row).onDisk, Unpatched(row));

  ApplyDefaultHandlerPatch(install_.Dirs(), fix_, fs_);
  const Files installed = Disk();
  ApplyDefaultHandlerPatch(install_.Dirs(), fix_, fs_);

  ExpectShows(fix_, "Already applied", kBlue);
  EXPECT_EQ(Disk(), installed);

  RemoveDefaultHandlerPatch(install_.Dirs(), fix_, fs_);
  const Files removed = Disk();
  RemoveDefaultHandlerPatch(install_.Dirs(), fix_, fs_);

  ExpectShows(fix_, "Nothing to do", kBlue);
  EXPECT_EQ(Disk(), removed);
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(removed.at(install_.Target(row).relative), "unpatched");
}

}  // namespace
}  // namespace quillmend
