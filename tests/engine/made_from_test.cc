// Which leftover files count as the tool's own making: only those may be
// deleted, so anything else under a transient name must fail the test. The
// patched copy is the source with the jump byte that a Patch finds turned, and
// nothing else.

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
constexpr std::size_t kSignatureAt = 1000, kFarSignatureAt = (1 << 18) + 100;
constexpr std::size_t kLoneJump = 5, kFarLoneJump = (1 << 18) + 2000;  // a 0x75 that is no jump byte

std::string With(std::string content, std::size_t at, char byte) { return content.replace(at, 1, 1, byte); }

// `content` with the byte at `at` changed to another value.
std::string Changed(const std::string& content, std::size_t at) {
  return With(content, at, static_cast<char>(content[at] ^ 1));
}

// Filler holding no 0x75 with the signature at `at`, and a lone 0x75 at `lone`.
std::string Library(std::size_t at, std::size_t lone) {
  std::string content = CodeLikeFiller(kSize, 3);
  content.replace(at, testing::SignatureBytes(testing::SignatureForm::kRegister).size(),
                  testing::SignatureBytes(testing::SignatureForm::kRegister));
  return With(content, lone, '\x75');
}

TEST(IsMadeFromTest, OnlyTheToolsOwnCopiesCount) {
  const std::size_t jump = kSignatureAt + testing::JumpByteOffset(testing::SignatureForm::kRegister);
  const std::size_t farJump = kFarSignatureAt + testing::JumpByteOffset(testing::SignatureForm::kRegister);
  const std::string source = Library(kSignatureAt, kFarLoneJump);
  const std::string farSource = Library(kFarSignatureAt, kLoneJump);
  const std::string patched = With(source, jump, '\xEB');
  const std::string noSignature = With(CodeLikeFiller(kSize, 3), kLoneJump, '\x75');
  struct Case {
    const char* name;
    std::string source, candidate;
    Derivation how;
    bool made;
  } const cases[] = {
      {"a copy", source, source, Derivation::kCopy, true},
      {"a copy with one byte changed", source, Changed(source, 5), Derivation::kCopy, false},
      {"a copy with a byte changed past the first piece", source, Changed(source, kFarLoneJump), Derivation::kCopy,
       false},
      {"a copy one byte short", source, source.substr(0, kSize - 1), Derivation::kCopy, false},
      {"a copy with one byte more", source, source + '\x90', Derivation::kCopy, false},
      {"the patched copy", source, patched, Derivation::kPatched, true},
      {"patched past the first piece", farSource, With(farSource, farJump, '\xEB'), Derivation::kPatched, true},
      {"the unpatched copy", source, source, Derivation::kPatched, false},
      {"the jump byte and another 0x75 turned", source, With(patched, kFarLoneJump, '\xEB'), Derivation::kPatched,
       false},
      {"another 0x75 turned, past the first piece", source, With(source, kFarLoneJump, '\xEB'), Derivation::kPatched,
       false},
      {"another 0x75 turned, before the signature", farSource, With(farSource, kLoneJump, '\xEB'), Derivation::kPatched,
       false},
      {"a 0x75 turned in a source without the signature", noSignature, With(noSignature, kLoneJump, '\xEB'),
       Derivation::kPatched, false},
      {"another byte changed to 0xEB", source, With(source, 5, '\xEB'), Derivation::kPatched, false},
      {"the jump changed to another byte", source, With(source, jump, '\x74'), Derivation::kPatched, false},
      {"patched and another byte changed", source, Changed(patched, 5), Derivation::kPatched, false},
      {"patched one byte short", source, patched.substr(0, kSize - 1), Derivation::kPatched, false},
      {"the patched copy taken as a copy", source, patched, Derivation::kCopy, false},
      {"a copy, either way", source, source, Derivation::kEither, true},
      {"the patched copy, either way", source, patched, Derivation::kEither, true},
      {"another 0x75 turned, either way", source, With(source, kFarLoneJump, '\xEB'), Derivation::kEither, false},
      {"a copy with one byte changed, either way", source, Changed(source, 5), Derivation::kEither, false},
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

// A backup is the original of the file beside it when dropping the file for
// it loses nothing that a Patch did not make: a patched file's backup is the
// file with its jump byte 0x75 again, any other file's backup the file byte
// for byte.
TEST(IsMadeFromTest, ABackupIsTheOriginalOfTheFileBesideIt) {
  const std::size_t jump = kSignatureAt + testing::JumpByteOffset(testing::SignatureForm::kRegister);
  const std::string original = Library(kSignatureAt, kFarLoneJump);
  const std::string patched = With(original, jump, '\xEB');
  const std::string noSignature = CodeLikeFiller(kSize, 4);
  struct Case {
    const char* name;
    std::string file, backup;
    FileState state;
    bool original;
  } const cases[] = {
      {"patched, its original", patched, original, FileState::kPatched, true},
      {"patched, itself", patched, patched, FileState::kPatched, false},
      {"patched, an older version", patched, Changed(original, 7), FileState::kPatched, false},
      {"patched, its original with a byte changed past the first piece", patched, Changed(original, kFarLoneJump + 1),
       FileState::kPatched, false},
      {"patched, its original one byte short", patched, original.substr(0, kSize - 1), FileState::kPatched, false},
      {"unpatched, its copy", original, original, FileState::kUnpatched, true},
      {"unpatched, its patched copy", original, patched, FileState::kUnpatched, false},
      {"unpatched, an older version", original, Changed(original, 7), FileState::kUnpatched, false},
      {"no signature, its copy", noSignature, noSignature, FileState::kNoSignature, true},
      {"no signature, other content", noSignature, Changed(noSignature, 7), FileState::kNoSignature, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string fileName = dir.Join("\\vcl.lib"), backupName = dir.Join("\\vcl.lib.org");
    WriteFileBytes(fileName, c.file);
    WriteFileBytes(backupName, c.backup);
    const BackupInspection inspection = InspectFileAndBackup(fileName, backupName, NativeFileSystem());
    EXPECT_EQ(static_cast<int>(inspection.state), static_cast<int>(c.state));
    EXPECT_EQ(inspection.backupIsOriginal, c.original);
    EXPECT_EQ(testing::ReadFileBytes(fileName), c.file) << "the file was changed";
  }
}

}  // namespace
}  // namespace quillmend
