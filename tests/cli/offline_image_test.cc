// quillmend-cli on an offline image: both folders come from the image, and
// nothing outside it is read or written, the running system's vcl100.bpl
// least of all.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/offline_image.h"
#include "platform/forwarding_file_system.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/installation_layout.h"

namespace quillmend::testing {
namespace {

// Every name the run hands to the file system, on top of the fixture's.
class NamesSeen : public ForwardingFileSystem {
 public:
  explicit NamesSeen(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::vector<std::string> names;

  bool Exists(const std::string& name) override { return Seen(name).Exists(name); }
  bool FolderExists(const std::string& name) override { return Seen(name).FolderExists(name); }
  // Through Exists and FolderExists above, as the FileSystem base answers
  // them, never straight to the inner file system.
  NameKind KindOf(const std::string& name) override { return FileSystem::KindOf(name); }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    return FileSystem::KindsOf(name, suffixes);
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    return Seen(name).OpenForReading(name);
  }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    return Seen(name).CreateForWriting(name);
  }
  bool Rename(const std::string& from, const std::string& to) override { return Seen(from, to).Rename(from, to); }
  bool Delete(const std::string& name) override { return Seen(name).Delete(name); }
  bool Copy(const std::string& from, const std::string& to) override { return Seen(from, to).Copy(from, to); }

 private:
  FileSystem& Seen(const std::string& name, const std::string& other = {}) {
    names.push_back(name);
    if (!other.empty()) names.push_back(other);
    return Inner();
  }
};

const char kImage[] = "Q:\\Image";
const char kImageRoot[] = "Q:\\Image\\Program Files\\CodeGear\\RAD Studio\\5.0";

class OfflineImageTest : public CliTest {
 public:
  // This machine's installation (RootDir Q:\RAD, Q:\Windows\system32) and,
  // inside the image, one with the system folder `imageSystemFolder`.
  void WriteBoth(const std::string& imageSystemFolder) {
    WriteInstallation();
    InstallationFiles files;
    files.target = [](int row) { return TargetContent(row); };
    WriteInstallationFiles(drive_.Local(kImageRoot),
                           drive_.Local(std::string(kImage) + "\\Windows\\" + imageSystemFolder), files);
  }
  int RunSeen(const std::vector<std::string>& args) {
    output_ = RecordingOutput();
    seen_.names.clear();
    cli::Environment env{countingSystem_, seen_, output_, stopRequested_, ansiToUtf8_};
    return cli::RunCli(args, env);
  }

  NamesSeen seen_{files_};
  // Its queries of the system folder and the registry are counted.
  FakeSystemInfo countingSystem_ = DriveSystem();
};

TEST_F(OfflineImageTest, PatchAndUninstallTouchOnlyTheImage) {
  struct Row {
    const char* systemFolder;  // the image's: a 64-bit Windows has SysWOW64
    bool alsoSystem32;
  } const rows[] = {{"SysWOW64", true}, {"System32", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.systemFolder);
    std::filesystem::remove_all(LocalPath(drive_.Local(kImage)));
    WriteBoth(row.systemFolder);
    const std::string imageBpl = std::string(kImage) + "\\Windows\\" + row.systemFolder + "\\vcl100.bpl";
    if (row.alsoSystem32) Write(std::string(kImage) + "\\Windows\\System32\\vcl100.bpl", TargetContent(2));
    const std::string hostBpl = Read(kTargetFiles[2]);
    const auto args = [](const char* command) {
      return std::vector<std::string>{command, "--image=Q:\\Image\\", std::string("--root=") + kImageRoot + "\\"};
    };

    EXPECT_EQ(RunSeen(args("patch")), 0) << output_.err;
    EXPECT_EQ(output_.out, "default-handler: Patch applied\nsystem-pas: Patch applied\n");
    EXPECT_EQ(Read(imageBpl), TargetContent(2, true)) << "the image's runtime package is patched";
    EXPECT_EQ(Read(kTargetFiles[2]), hostBpl) << "this machine's is left as it was";
    EXPECT_FALSE(There(std::string(kTargetFiles[2]) + ".org"));
    if (row.alsoSystem32) {
      EXPECT_EQ(Read(std::string(kImage) + "\\Windows\\System32\\vcl100.bpl"), TargetContent(2))
          << "a 32-bit program's runtime package lies in SysWOW64";
    }
    for (const std::string& name : seen_.names) EXPECT_EQ(name.rfind("Q:\\Image\\", 0), 0u) << name;

    EXPECT_EQ(RunSeen(args("status")), 0);
    EXPECT_NE(output_.out.find("\"" + imageBpl + "\": patched"), std::string::npos) << output_.out;
    EXPECT_EQ(RunSeen(args("uninstall")), 0) << output_.err;
    EXPECT_EQ(Read(imageBpl), TargetContent(2));
    EXPECT_EQ(Read(kTargetFiles[2]), hostBpl);
    for (const std::string& name : seen_.names) EXPECT_EQ(name.rfind("Q:\\Image\\", 0), 0u) << name;
    EXPECT_EQ(countingSystem_.keysOpened.size(), 0u) << "the registry's RootDir is this machine's";
    EXPECT_EQ(countingSystem_.bufferSizesAsked.size(), 0u) << "the system folder is this machine's";
  }
}

TEST_F(OfflineImageTest, AnImageWithoutASystemFolderIsNoInstallation) {
  WriteBoth("System32");
  Remove(std::string(kImage) + "\\Windows\\System32\\vcl100.bpl");
  std::filesystem::remove(LocalPath(drive_.Local(std::string(kImage) + "\\Windows\\System32")));
  EXPECT_EQ(RunSeen({"patch", "--image=Q:\\Image", std::string("--root=") + kImageRoot}), 3);
  EXPECT_EQ(output_.err,
            "--image=Q:\\Image holds no Windows system folder: neither \"Q:\\Image\\Windows\\SysWOW64\" nor "
            "\"Q:\\Image\\Windows\\System32\" is a folder\n");
  EXPECT_EQ(output_.out, "");
}

// Only the text decides, before anything is looked at.
TEST(OfflineImageFolderTest, WhatLiesInsideTheImage) {
  struct Row {
    const char* path;
    const char* folder;
    bool inside;
  } const rows[] = {
      // clang-format off
      {"D:\\Image\\RAD", "D:\\Image", true},
      {"D:\\Image\\RAD", "D:\\Image\\", true},
      {"d:\\image\\Program Files\\RAD", "D:\\IMAGE", true},
      {"D:/Image/RAD", "D:\\Image", true},
      {"D:\\Image\\RAD\\", "D:\\Image\\\\", true},
      {"D:\\RAD", "D:\\", true},
      {"D:\\Image", "D:\\Image", false},
      {"D:\\Image\\", "D:\\Image", false},
      {"D:\\Images\\RAD", "D:\\Image", false},
      {"D:\\Imag", "D:\\Image", false},
      {"C:\\Image\\RAD", "D:\\Image", false},
      {"D:\\Image\\..\\RAD", "D:\\Image", false},
      {"D:\\Image\\RAD\\..\\..\\RAD", "D:\\Image", false},
      {"D:\\Image\\.\\RAD", "D:\\Image", false},
      {"D:\\Image\\RAD\\.. ", "D:\\Image", false},
      {"D:\\Image\\..RAD", "D:\\Image", true},
      {"\\\\server\\share\\Image\\RAD", "\\\\server\\share\\Image", true},
      {"anything", "", false},
      // 0x83 0x41 and 0x83 0x61 are two Shift-JIS characters: no case between them.
      {"D:\\\x83\x41\\RAD", "D:\\\x83\x41", true},
      {"D:\\\x83\x61\\RAD", "D:\\\x83\x41", false},
      // 0x95 0x5C is one character whose trail byte is a backslash: no separator.
      {"D:\\\x95\x5C\\RAD", "D:\\\x95\x5C", true},
      {"D:\\\x95\x5CRAD", "D:\\\x95", false},
      // clang-format on
  };
  const auto shiftJisLead = [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
  for (const Row& row : rows)
    EXPECT_EQ(cli::LiesInside(row.path, row.folder, shiftJisLead), row.inside) << row.path << " in " << row.folder;
}

}  // namespace
}  // namespace quillmend::testing
