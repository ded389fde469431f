// What quillmend-cli's commands ask the file system about names: each name at
// most once while nothing changes it (one question answers whether a file or a
// folder is there), and nothing of a fix that was not asked for. Each look-up
// of a name that is not there reads its whole folder under Wine, and probes
// the folder on Windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

namespace quillmend::testing {
namespace {

std::string Lower(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

// Passes every call on, and counts the questions about names, and which were
// asked again about a name that no call changed since it was last asked
// about. A listing of the names beside a file counts as one question about
// each of them.
class LookupCounter : public FileSystem {
 public:
  explicit LookupCounter(FileSystem& inner) : inner_(inner) {}

  bool Exists(const std::string& name) override {
    Asked(name);
    return inner_.Exists(name);
  }
  bool FolderExists(const std::string& name) override {
    Asked(name);
    return inner_.FolderExists(name);
  }
  NameKind KindOf(const std::string& name) override {
    const NameKind kind = inner_.KindOf(name);
    Asked(name);
    return kind;
  }
  // One listing of the folder, as the platform answers it where it can.
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    const std::vector<NameKind> kinds = inner_.KindsOf(name, suffixes);
    for (const std::string& suffix : suffixes) Again(name + suffix);
    ++lookups;
    return kinds;
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override { return inner_.OpenForReading(name); }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    Changed(name);
    return inner_.CreateForWriting(name);
  }
  bool Rename(const std::string& from, const std::string& to) override {
    Changed(from);
    Changed(to);
    return inner_.Rename(from, to);
  }
  bool Delete(const std::string& name) override {
    Changed(name);
    return inner_.Delete(name);
  }
  bool Copy(const std::string& from, const std::string& to) override {
    Changed(to);
    return inner_.Copy(from, to);
  }
  SystemReason LastFailure() const override { return inner_.LastFailure(); }

  int lookups = 0;
  std::vector<std::string> askedAgain;

 private:
  void Asked(const std::string& name) {
    ++lookups;
    Again(name);
  }
  void Again(const std::string& name) {
    if (!known_.insert(Lower(name)).second) askedAgain.push_back(name);
  }
  void Changed(const std::string& name) { known_.erase(Lower(name)); }

  FileSystem& inner_;
  std::set<std::string> known_;
};

class LookupsTest : public CliTest {
 public:
  int RunCounted(const std::vector<std::string>& args, LookupCounter& counter) {
    output_ = RecordingOutput();
    cli::Environment env{system_, counter, output_, stopRequested_, ansiToUtf8_};
    return cli::RunCli(args, env);
  }
};

// Every command, on an installation unpatched or patched: no name is asked
// about again while nothing changed it. The one exception is System.pas,
// which the start-up probe asks about before the fixes or the inspection ask
// again (one look-up in a small folder); a status without the workaround
// runs no probe, and asks even that once.
TEST_F(LookupsTest, NoNameIsAskedAgainWhileNothingChangedIt) {
  struct Row {
    const char* name;
    const char* before;  // a command run first, uncounted; null for none
    std::vector<std::string> args;
    bool sourceAskedAgain;
  };
  const Row rows[] = {
      {"status", nullptr, {"status"}, true},
      {"status, the patch alone", nullptr, {"status", "--fix=default-handler"}, false},
      {"status, patched", "patch", {"status"}, true},
      {"status as JSON, patched, the patch alone", "patch", {"status", "--fix=default-handler", "--json"}, false},
      {"patch, the patch alone", nullptr, {"patch", "--fix=default-handler"}, false},
      {"patch", nullptr, {"patch"}, false},
      {"patch when patched", "patch", {"patch"}, true},
      {"uninstall, the patch alone", "patch", {"uninstall", "--fix=default-handler"}, false},
      {"uninstall", "patch", {"uninstall"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& entry : std::filesystem::directory_iterator(LocalPath(dir_.Path())))
      std::filesystem::remove_all(entry.path());
    WriteInstallation();
    if (row.before) {
      ASSERT_EQ(Run({row.before}), 0) << output_.err;
    }
    LookupCounter counter(files_);
    RunCounted(row.args, counter);
    std::vector<std::string> again;
    for (const std::string& name : counter.askedAgain)
      if (!row.sourceAskedAgain || Lower(name) != Lower(kSourceFile)) again.push_back(name);
    EXPECT_EQ(again, std::vector<std::string>()) << output_.err;
    EXPECT_GT(counter.lookups, 0) << "the counter saw the run";
  }
}

}  // namespace
}  // namespace quillmend::testing
