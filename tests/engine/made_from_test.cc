// Which leftover files count as the tool's own making: only those may be
// deleted, so anything else under a transient name must fail the test.

#include <gtest/gtest.h>

#include <string>

#include "engine/patch_engine.h"
#include "tests/support/signature_content.h"
#include "tests/support/temp_dir.h"

namespace quillmend {
namespace {

using testing::CodeLikeFiller;
using testing::TempDir;
using testing::WriteFileBytes;

// Larger than one read piece, so that differences past the first piece count.
constexpr std::size_t kSize = (1 << 18) + 4096;
constexpr std::size_t kJump = 1000, kFarJump = (1 << 18) + 100;

std::string With(std::string content, std::size_t at, char byte) { return content.replace(at, 1, 1, byte); }

// `content` with the byte at `at` changed to another value.
std::string Changed(const std::string& content, std::size_t at) {
  return With(content, at, static_cast<char>(content[at] ^ 1));
}

TEST(IsMadeFromTest, OnlyTheToolsOwnCopiesCount) {
  const std::string filler = CodeLikeFiller(kSize, 3);  // holds no 0x75
  const std::string source = With(filler, kJump, '\x75');
  const std::string twoJumps = With(source, kFarJump, '\x75');
  const std::string patched = With(source, kJump, '\xEB');
  struct Case {
    const char* name;
    std::string source, candidate;
    Derivation how;
    bool made;
  } const cases[] = {
      {"a copy", source, source, Derivation::kCopy, true},
      {"a copy with one byte changed", source, Changed(source, 5), Derivation::kCopy, false},
      {"a copy with a byte changed past the first piece", source, Changed(source, kFarJump), Derivation::kCopy, false},
      {"a copy one byte short", source, source.substr(0, kSize - 1), Derivation::kCopy, false},
      {"a copy with one byte more", source, source + '\x90', Derivation::kCopy, false},
      {"the patched copy", source, patched, Derivation::kPatched, true},
      {"patched past the first piece", twoJumps, With(twoJumps, kFarJump, '\xEB'), Derivation::kPatched, true},
      {"the unpatched copy", source, source, Derivation::kPatched, false},
      {"both jumps patched", twoJumps, With(With(twoJumps, kJump, '\xEB'), kFarJump, '\xEB'), Derivation::kPatched,
       false},
      {"another byte changed to 0xEB", source, With(source, 5, '\xEB'), Derivation::kPatched, false},
      {"the jump changed to another byte", source, With(source, kJump, '\x74'), Derivation::kPatched, false},
      {"patched and another byte changed", source, Changed(patched, 5), Derivation::kPatched, false},
      {"patched one byte short", source, patched.substr(0, kSize - 1), Derivation::kPatched, false},
      {"the patched copy taken as a copy", source, patched, Derivation::kCopy, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string sourceName = dir.Join("\\vcl.lib"), candidateName = dir.Join("\\vcl.lib.patch.tmp");
    WriteFileBytes(sourceName, c.source);
    WriteFileBytes(candidateName, c.candidate);
    EXPECT_EQ(IsMadeFrom(candidateName, sourceName, c.how, NativeFileSystem()), c.made);
  }
}

}  // namespace
}  // namespace quillmend
