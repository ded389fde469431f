// Whole-file reading and writing as the engine does it.

#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/patch_engine.h"
#include "platform/exception.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/folder_content.h"
#include "tests/support/signature_content.h"
#include "tests/support/temp_dir.h"

namespace quillmend {
namespace {

using testing::FaultInjectingFileSystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string EveryByteValue(std::size_t repeats) {
  std::string content;
  for (std::size_t r = 0; r < repeats; ++r)
    for (int b = 0; b < 256; ++b) content += static_cast<char>(b);
  return content;
}

TEST(ReadWriteTest, ContentRoundTripsWhole) {
  struct Case {
    const char* name;
    std::string content;
    std::string before;  // what the file held before the write, if anything
  } const cases[] = {
      {"empty content makes an empty file", "", ""},
      {"every byte value", EveryByteValue(3), ""},
      {"a longer file is truncated", "short", EveryByteValue(40)},
      {"more than one transfer's worth", std::string(5 << 20, '\x75') + EveryByteValue(1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = dir.Join("\\x.dcu");
    if (!c.before.empty()) WriteFileBytes(name, c.before);
    WriteStringToFile(name, c.content, NativeFileSystem());
    EXPECT_EQ(ReadFileBytes(name), c.content);
    const Content read = ReadFileToString(name, NativeFileSystem());
    EXPECT_EQ(read.View(), c.content);
  }
}

TEST(ReadWriteTest, MissingFileFailsNamingIt) {
  TempDir dir;
  const std::string name = dir.Join("\\missing.dcu");
  try {
    ReadFileToString(name, NativeFileSystem());
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
  }
}

// Sizes are taken as a signed 32-bit length: from 2 GiB up a file is refused
// before anything is read, so no partial read can ever be patched.
TEST(ReadWriteTest, FileOfTwoGiBIsRefusedUnread) {
  TempDir dir;
  const std::string name = dir.Join("\\vcl.lib");
  WriteFileBytes(name, "");
  std::filesystem::resize_file(testing::LocalPath(name), std::uintmax_t{1} << 31);  // sparse

  FaultInjectingFileSystem counting{NativeFileSystem()};
  counting.FailAt(0);
  try {
    PatchFile(name, counting);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
  }
  EXPECT_EQ(counting.Count(), 2u) << "the file was more than tested for and opened";
  EXPECT_FALSE(testing::FileIsThere(name + ".patch.tmp"));
  EXPECT_FALSE(testing::FileIsThere(name + ".org"));
}

// The largest size taken is 2 GiB less one byte: such a file goes on to be
// read. Here its first read ends the file, so nothing is read or patched.
TEST(ReadWriteTest, FileOfTwoGiBLessOneByteIsNotRefusedForItsSize) {
  TempDir dir;
  const std::string name = dir.Join("\\vcl.lib");
  WriteFileBytes(name, "");
  std::filesystem::resize_file(testing::LocalPath(name), (std::uintmax_t{1} << 31) - 1);  // sparse

  FaultInjectingFileSystem fs{NativeFileSystem()};
  fs.FailAt(1, testing::FaultMode::kNoTransfer);
  try {
    PatchFile(name, fs);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    // Read and found short, or (in a 32-bit process) no room to read it into.
    const std::string message = e.what();
    EXPECT_NE(message.find(name), std::string::npos) << message;
    EXPECT_EQ(message.find("too large"), std::string::npos) << message;
  }
  EXPECT_FALSE(testing::FileIsThere(name + ".patch.tmp"));
  EXPECT_FALSE(testing::FileIsThere(name + ".org"));
}

// Files larger than one read piece: a full piece, then an early end (the file
// shrank while it was read). The bytes that came must never pass for the file.
TEST(ReadWriteTest, AFileThatEndsEarlyAfterAFullPieceIsAFailure) {
  constexpr std::size_t kPiece = 1 << 20;
  for (const std::size_t size : {kPiece + 1, 3 * kPiece + 100}) {
    for (const bool patching : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (patching ? " bytes, PatchFile" : " bytes, ReadFileToString"));
      TempDir dir;
      const std::string name = dir.Join("\\vcl.lib");
      // The signature lies in the first piece, so a patch from the part read would succeed.
      const std::string content = testing::ContentWithSignature(size, 1000);
      WriteFileBytes(name, content);
      FaultInjectingFileSystem fs{NativeFileSystem()};
      fs.FailAt(2, testing::FaultMode::kNoTransfer);

      try {
        if (patching) {
          PatchFile(name, fs);
        } else {
          ReadFileToString(name, fs);
        }
        ADD_FAILURE() << "no failure";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + name + "\""), std::string::npos) << e.what();
      }
      EXPECT_TRUE(fs.Injected()) << fs.Describe();
      EXPECT_TRUE(ReadFileBytes(name) == content) << "the file was changed";
      EXPECT_FALSE(testing::FileIsThere(name + ".patch.tmp"));
      EXPECT_FALSE(testing::FileIsThere(name + ".org"));
    }
  }
}

// The file system of the tests holds every caller to durability: a new file
// renamed before it was flushed and closed fails the test, so that leaving out
// the flush cannot pass unseen.
TEST(ReadWriteTest, ARenameOfANewFileBeforeFlushAndCloseFailsTheTest) {
  struct Case {
    const char* name;
    bool flush, writeAgain, close;
    bool caught;
  } const cases[] = {
      {"neither flushed nor closed", false, false, false, true},
      {"closed without a flush", false, false, true, true},
      {"flushed, not closed", true, false, false, true},
      {"written again after the flush", true, true, true, true},
      {"flushed and closed", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = dir.Join("\\Controls.dcu.patch.tmp");
    FaultInjectingFileSystem fs{NativeFileSystem()};
    const auto renameAfterWriting = [&] {
      const auto stream = fs.CreateForWriting(name);
      stream->Write("new", 3);
      if (c.flush) stream->Flush();
      if (c.writeAgain) stream->Write("more", 4);
      if (c.close) stream->Close();
      fs.Rename(name, dir.Join("\\Controls.dcu"));
    };
    if (c.caught) {
      EXPECT_NONFATAL_FAILURE(renameAfterWriting(), "was renamed before it was");
    } else {
      renameAfterWriting();
    }
  }
}

}  // namespace
}  // namespace quillmend
