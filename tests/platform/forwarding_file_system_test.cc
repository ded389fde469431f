// ForwardingFileSystem hands every call on, the system's reason of a failure
// included, so that a decorator that overrides nothing changes nothing.

#include "platform/forwarding_file_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmend {
namespace {

// Answers every call with a value of its own and notes it.
class NotingFileSystem : public FileSystem {
 public:
  bool Exists(const std::string& name) override { return Noted("Exists " + name, true); }
  bool FolderExists(const std::string& name) override { return Noted("FolderExists " + name, true); }
  NameKind KindOf(const std::string& name) override {
    Noted("KindOf " + name, true);
    return NameKind::kFolder;
  }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    Noted("KindsOf " + name + " " + std::to_string(suffixes.size()), true);
    return {NameKind::kFile};
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    Noted("OpenForReading " + name, true);
    return nullptr;
  }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    Noted("CreateForWriting " + name, true);
    return nullptr;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return Noted("Rename " + from + " " + to, false);
  }
  bool Delete(const std::string& name) override { return Noted("Delete " + name, false); }
  bool Copy(const std::string& from, const std::string& to) override { return Noted("Copy " + from + " " + to, false); }
  SystemReason LastFailure() const override { return {32, "in use"}; }

  std::vector<std::string> calls;

 private:
  bool Noted(const std::string& call, bool answer) {
    calls.push_back(call);
    return answer;
  }
};

TEST(ForwardingFileSystemTest, EveryCallReachesTheInnerFileSystem) {
  NotingFileSystem inner;
  ForwardingFileSystem forwarding(inner);
  EXPECT_TRUE(forwarding.Exists("a"));
  EXPECT_TRUE(forwarding.FolderExists("b"));
  EXPECT_EQ(forwarding.KindOf("j"), NameKind::kFolder);
  EXPECT_EQ(forwarding.KindsOf("k", {"", ".org"}), std::vector<NameKind>{NameKind::kFile});
  EXPECT_EQ(forwarding.OpenForReading("c"), nullptr);
  EXPECT_EQ(forwarding.CreateForWriting("d"), nullptr);
  EXPECT_FALSE(forwarding.Rename("e", "f"));
  EXPECT_FALSE(forwarding.Delete("g"));
  EXPECT_FALSE(forwarding.Copy("h", "i"));
  EXPECT_EQ(forwarding.LastFailure().code, 32u);
  EXPECT_EQ(forwarding.LastFailure().text, "in use");
  EXPECT_EQ(inner.calls,
            (std::vector<std::string>{"Exists a", "FolderExists b", "KindOf j", "KindsOf k 2", "OpenForReading c",
                                      "CreateForWriting d", "Rename e f", "Delete g", "Copy h i"}));
}

}  // namespace
}  // namespace quillmend
