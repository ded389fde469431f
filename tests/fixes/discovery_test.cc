#include "fixes/discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/support/fake_system_info.h"

namespace quillmend {
namespace {

const char* const kNoSystemDir = "Cannot obtain System directory";
const char* const kNoRootDir = "Cannot obtain Delphi root directory. Is Delphi 2007 installed?";
const char* const kKeyPath = "Software\\Borland\\BDS\\5.0";

using testing::FakeSystemInfo;

// Folders by name: every one is there unless the test says otherwise; no file
// is ever looked at.
class FakeFolders final : public FileSystem {
 public:
  std::set<std::string> missing;
  std::set<std::string> unanswerable;  // cannot be looked at
  std::vector<std::string> asked;

  bool FolderExists(const std::string& name) override {
    asked.push_back(name);
    if (unanswerable.count(name)) throw Exception("Cannot access folder \"" + name + "\". Access is denied.");
    return missing.count(name) == 0;
  }
  bool Exists(const std::string& name) override { throw Exception("unexpected test of " + name); }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    throw Exception("unexpected read of " + name);
  }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    throw Exception("unexpected write of " + name);
  }
  bool Rename(const std::string&, const std::string&) override { throw Exception("unexpected rename"); }
  bool Delete(const std::string&) override { throw Exception("unexpected delete"); }
  bool Copy(const std::string&, const std::string&) override { throw Exception("unexpected copy"); }
};

// Shift-JIS lead bytes: 0x81-0x9F and 0xE0-0xFC.
bool ShiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

TEST(DiscoveryTest, DirectoriesOrTheFatalMessage) {
  const std::string longDir = "C:\\" + std::string(300, 'w');
  struct Case {
    const char* name;
    std::vector<std::string> systemDirs;
    bool keyExists;
    std::optional<std::string> rootDir;
    bool rootDirIsText;
    const char* message;
    std::string systemDir;
    std::string rootDirResult;
    bool registryRead;
  } const cases[] = {
      // clang-format off
      {"trailing backslashes removed", {"C:\\WINDOWS\\system32\\"}, true, "C:\\RAD\\", true, "", "C:\\WINDOWS\\system32", "C:\\RAD", true},
      {"no trailing backslash", {"C:\\WINDOWS\\system32"}, true, "D:\\BDS\\5.0", true, "", "C:\\WINDOWS\\system32", "D:\\BDS\\5.0", true},
      {"two trailing backslashes keep one", {"C:\\WINDOWS\\system32"}, true, "C:\\RAD\\\\", true, "", "C:\\WINDOWS\\system32", "C:\\RAD\\", true},
      {"empty value", {"C:\\WINDOWS\\system32"}, true, "", true, kNoRootDir, "C:\\WINDOWS\\system32", "", true},
      {"single backslash", {"C:\\WINDOWS\\system32"}, true, "\\", true, kNoRootDir, "C:\\WINDOWS\\system32", "", true},
      {"missing key", {"C:\\WINDOWS\\system32"}, false, std::nullopt, true, kNoRootDir, "C:\\WINDOWS\\system32", "", true},
      {"missing value", {"C:\\WINDOWS\\system32"}, true, std::nullopt, true, kNoRootDir, "C:\\WINDOWS\\system32", "", true},
      {"value of another type", {"C:\\WINDOWS\\system32"}, true, "C:\\RAD", false, kNoRootDir, "C:\\WINDOWS\\system32", "", true},
      {"system directory query fails", {""}, true, "C:\\RAD", true, kNoSystemDir, "", "", false},
      {"directory still longer than the second buffer", {longDir, longDir + "x"}, true, "C:\\RAD", true, kNoSystemDir, "", "", false},
      // 0x95 0x5C is one double-byte character whose trail byte is a backslash.
      {"double-byte character ending in a backslash byte", {"C:\\\x95\x5C"}, true, "C:\\\x95\x5C", true, "", "C:\\\x95\x5C", "C:\\\x95\x5C", true},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystemInfo system;
    system.systemDirs = c.systemDirs;
    system.keyExists = c.keyExists;
    system.rootDir = c.rootDir;
    system.rootDirIsText = c.rootDirIsText;
    FakeFolders folders;
    TInstallDirs dirs;

    EXPECT_EQ(DiscoverInstallDirs(system, folders, dirs, ShiftJisLead), c.message);

    if (std::string(c.message) != kNoSystemDir) {
      EXPECT_EQ(dirs.SystemDir, c.systemDir);
    }
    if (std::string(c.message).empty()) {
      EXPECT_EQ(dirs.RootDir, c.rootDirResult);
    }
    ASSERT_FALSE(system.bufferSizesAsked.empty());
    EXPECT_EQ(system.bufferSizesAsked.front(), 260u);
    if (c.registryRead) {
      EXPECT_EQ(system.keysOpened, std::vector<std::string>{kKeyPath});
    } else {
      EXPECT_TRUE(system.keysOpened.empty());
    }
    EXPECT_EQ(system.keysOpen, 0) << "the registry key was not closed";
  }
}

TEST(DiscoveryTest, LongSystemDirectoryIsAskedAgainWithTheSizeItNeeds) {
  FakeSystemInfo system;
  const std::string longDir = "C:\\" + std::string(300, 'w');
  system.systemDirs = {longDir};
  system.rootDir = "C:\\RAD";
  FakeFolders folders;
  TInstallDirs dirs;

  EXPECT_EQ(DiscoverInstallDirs(system, folders, dirs), "");
  EXPECT_EQ(system.bufferSizesAsked, (std::vector<unsigned>{260u, static_cast<unsigned>(longDir.size() + 1)}));
  EXPECT_EQ(dirs.SystemDir, longDir);
}

// RootDir is taken only when the targets built from it can be reached: a
// fully qualified name whose library folder, RootDir + "\Lib" joined as the
// targets are, is there. Only a folder known to be missing counts; one that
// cannot be looked at is kept, and the fixes report why.
TEST(DiscoveryTest, ARootDirTheTargetsCannotUseCountsAsNone) {
  // The longest name built below RootDir is "\lib\Debug\Controls.dcu" with
  // ".delete_temporary.tmp", 44 characters: 215 are left of the 259 that the
  // ANSI file functions take.
  const std::string longest = "C:\\" + std::string(212, 'r');
  struct Case {
    const char* name;
    std::string value;
    std::set<std::string> missing, unanswerable;
    std::vector<std::string> asked;
    const char* message;
  } const cases[] = {
      // clang-format off
      {"the library folder is there", "D:\\Old\\BDS\\", {}, {}, {"D:\\Old\\BDS\\Lib"}, ""},
      {"a lower-case drive letter", "d:\\BDS", {}, {}, {"d:\\BDS\\Lib"}, ""},
      {"moved or removed", "D:\\Old\\BDS", {"D:\\Old\\BDS", "D:\\Old\\BDS\\Lib"}, {}, {"D:\\Old\\BDS\\Lib"}, kNoRootDir},
      {"a folder without the library", "D:\\Old\\BDS", {"D:\\Old\\BDS\\Lib"}, {}, {"D:\\Old\\BDS\\Lib"}, kNoRootDir},
      // The system finds "D:\Old\BDS " as the last part of a name, but no name below it.
      {"a trailing blank", "D:\\Old\\BDS ", {"D:\\Old\\BDS \\Lib"}, {}, {"D:\\Old\\BDS \\Lib"}, kNoRootDir},
      {"the library folder cannot be looked at", "D:\\Old\\BDS", {}, {"D:\\Old\\BDS\\Lib"}, {"D:\\Old\\BDS\\Lib"}, ""},
      {"a share", "\\\\server\\share\\x", {}, {}, {"\\\\server\\share\\x\\Lib"}, ""},
      {"the root of a share", "\\\\server\\share\\", {}, {}, {"\\\\server\\share\\Lib"}, ""},
      // The form is judged before the trailing backslash goes; "D:" + "\Lib" is absolute too.
      {"a drive's root", "D:\\", {}, {}, {"D:\\Lib"}, ""},
      {"a drive's root with two backslashes", "D:\\\\", {}, {}, {"D:\\\\Lib"}, ""},
      {"the last drive letter", "Z:\\RAD", {}, {}, {"Z:\\RAD\\Lib"}, ""},
      // Windows takes '/' for '\' wherever a name is resolved.
      {"forward slashes", "C:/Program Files/CodeGear/RAD Studio/5.0/", {}, {},
       {"C:/Program Files/CodeGear/RAD Studio/5.0/\\Lib"}, ""},
      {"a share in forward slashes", "//server/share", {}, {}, {"//server/share\\Lib"}, ""},
      // Every row below names a library folder that is there; only the form of the name rules it out.
      {"relative in forward slashes", "/RAD/5.0", {}, {}, {}, kNoRootDir},
      {"a drive's current folder in forward slashes", "C:RAD/5.0", {}, {}, {}, kNoRootDir},
      {"a share that is empty", "\\\\server\\\\RAD", {}, {}, {}, kNoRootDir},
      {"the current folder", ".", {}, {}, {}, kNoRootDir},
      {"relative to the current folder", "RAD\\5.0", {}, {}, {}, kNoRootDir},
      {"relative to the current drive", "\\RAD\\5.0", {}, {}, {}, kNoRootDir},
      {"relative to a drive's current folder", "C:RAD", {}, {}, {}, kNoRootDir},
      {"no drive letter", "1:\\RAD", {}, {}, {}, kNoRootDir},
      {"a server without a share", "\\\\server\\", {}, {}, {}, kNoRootDir},
      {"a share without a server", "\\\\\\share\\x", {}, {}, {}, kNoRootDir},
      // 0x95 0x5C is one double-byte character: its backslash byte parts no server from a share.
      {"a trail byte is no separator", "\\\\srv\x95\x5Cshare", {}, {}, {}, kNoRootDir},
      {"a server name with a trail byte", "\\\\srv\x95\x5C\\share", {}, {}, {"\\\\srv\x95\x5C\\share\\Lib"}, ""},
      // Every name built from a bare drive is absolute.
      {"a bare drive", "Q:", {}, {}, {"Q:\\Lib"}, ""},
      {"the longest the file functions can take", longest, {}, {}, {longest + "\\Lib"}, ""},
      {"the longest, with a trailing backslash", longest + "\\", {}, {}, {longest + "\\Lib"}, ""},
      // Every row below names a library folder that is there; the file functions cannot take the names below it.
      {"one character longer", longest + "r", {}, {}, {}, kNoRootDir},
      {"far beyond MAX_PATH", longest + std::string(100, 'r'), {}, {}, {}, kNoRootDir},
      // What the registry's ANSI value gives for a name in another code page.
      {"question marks from a code-page conversion", "C:\\Programme\\????\\RAD Studio\\5.0", {}, {}, {}, kNoRootDir},
      {"a character no name may hold", "C:\\RAD|5.0", {}, {}, {}, kNoRootDir},
      {"a control character", "C:\\RAD\t5.0", {}, {}, {}, kNoRootDir},
      // 0x81 0x7C is one Shift-JIS character whose trail byte is '|'.
      {"a trail byte that looks like '|'", "C:\\\x81\x7C\\RAD", {}, {}, {"C:\\\x81\x7C\\RAD\\Lib"}, ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystemInfo system;
    system.rootDir = c.value;
    FakeFolders folders;
    folders.missing = c.missing;
    folders.unanswerable = c.unanswerable;
    TInstallDirs dirs;

    EXPECT_EQ(DiscoverInstallDirs(system, folders, dirs, ShiftJisLead), c.message);

    EXPECT_EQ(folders.asked, c.asked);
    if (std::string(c.message).empty()) {
      EXPECT_EQ(dirs.RootDir, ExcludeTrailingPathDelimiter(c.value, ShiftJisLead));
    }
  }
}

// A system folder named by the user: fully qualified, within what the file
// functions take ("\vcl100.bpl" with ".delete_temporary.tmp", 32 characters),
// and an existing folder; one that cannot be looked at is kept.
TEST(DiscoveryTest, ANamedSystemDirMustBeAFolderThatIsThere) {
  const std::string longest = "C:\\" + std::string(224, 's');
  struct Case {
    const char* name;
    std::string value;
    std::set<std::string> missing, unanswerable;
    const char* message;
  } const cases[] = {
      // clang-format off
      {"there", "C:\\WINDOWS\\system32\\", {}, {}, ""},
      {"cannot be looked at", "C:\\WINDOWS\\system32", {}, {"C:\\WINDOWS\\system32"}, ""},
      {"the longest the file functions can take", longest, {}, {}, ""},
      {"missing", "C:\\WINDOWS\\system23", {"C:\\WINDOWS\\system23"}, {}, kNoSystemDir},
      {"relative", "WINDOWS\\system32", {}, {}, kNoSystemDir},
      {"a drive's current folder", "C:system32", {}, {}, kNoSystemDir},
      {"empty", "", {}, {}, kNoSystemDir},
      {"one character longer", longest + "s", {}, {}, kNoSystemDir},
      {"a question mark", "C:\\WINDOWS\\sys?em32", {}, {}, kNoSystemDir},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFolders folders;
    folders.missing = c.missing;
    folders.unanswerable = c.unanswerable;
    TInstallDirs dirs;
    EXPECT_EQ(AcceptNamedSystemDir(c.value, folders, dirs, ShiftJisLead), c.message);
    if (std::string(c.message).empty()) {
      EXPECT_EQ(dirs.SystemDir, ExcludeTrailingPathDelimiter(c.value));
    }
  }
}

}  // namespace
}  // namespace quillmend
