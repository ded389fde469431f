// PatchFile on real files: which byte it changes, when it refuses, and what
// lies in the folder afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/patch_engine.h"
#include "platform/exception.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/folder_content.h"
#include "tests/support/signature_content.h"
#include "tests/support/temp_dir.h"

namespace quillmend {
namespace {

using testing::CodeLikeFiller;
using testing::FolderContent;
using testing::JumpByteOffset;
using testing::LayFolder;
using testing::ReadFolder;
using testing::SignatureBytes;
using testing::SignatureForm;
using testing::SignatureKey;
using testing::TempDir;
using testing::WithByte;
using testing::WriteFileBytes;

const char kUnsafe[] = "It is unsafe to patch the file \"%s\"";
const char kNotFound[] = "Patch could not be applied. Pattern not found in \"%s\"";

// Where each form's check bytes begin, and where a further key counts.
std::size_t CheckOffset(SignatureForm form) { return SignatureKey(form).size() + 4; }
std::size_t FurtherFrom(SignatureForm form) { return form == SignatureForm::kRegister ? 22 : 29; }
const char* FormName(SignatureForm form) { return form == SignatureForm::kRegister ? "register" : "stack-frame"; }

std::string Filler(std::size_t size, std::uint32_t seed = 1) { return CodeLikeFiller(size, seed); }

// `content` with `bytes` written over it from `at`.
std::string Put(std::string content, std::size_t at, const std::string& bytes) {
  content.replace(at, bytes.size(), bytes);
  return content;
}

struct PatchCase {
  std::string name;
  std::string content;
  // Success: the result, and the offset that turns to 0xEB when it is true.
  bool result = false;
  std::size_t patchedAt = 0;
  // Failure: the pattern of the message; the file name fills it.
  const char* message = nullptr;
};

PatchCase Patched(std::string name, std::string content, std::size_t at) {
  return {std::move(name), std::move(content), true, at, nullptr};
}
PatchCase LeftAlone(std::string name, std::string content) {
  return {std::move(name), std::move(content), false, 0, nullptr};
}
PatchCase Fails(std::string name, std::string content, const char* message) {
  return {std::move(name), std::move(content), false, 0, message};
}

// Rows that hold for both forms alike.
std::vector<PatchCase> CasesOfForm(SignatureForm form) {
  const std::string f = std::string(FormName(form)) + ": ";
  const std::string sig = SignatureBytes(form);
  const std::string key = SignatureKey(form);
  const std::size_t jump = JumpByteOffset(form);
  const std::size_t check = CheckOffset(form);
  const std::size_t checkEnd = jump;  // the check bytes end where the jump byte begins
  const std::size_t further = FurtherFrom(form);
  const std::size_t m = 1000;
  const std::string head = Filler(m);
  const std::string tail = Filler(1000, 2);
  const std::string wrongFirstCheck = WithByte(sig, check, '\x89');
  const std::string wrongLastCheck = WithByte(sig, checkEnd - 1, '\x7C');
  // A first key with wrong check bytes, and room behind it for a further key.
  const std::string refused = head + wrongLastCheck + Filler(200, 3);

  return {
      Patched(f + "0x75 inside the file", head + sig + tail, m + jump),
      Patched(f + "at offset 0, the file ends with the displacement", sig, jump),
      Patched(f + "the jump byte is the file's last byte", sig.substr(0, jump + 1), jump),
      Patched(f + "the four bytes behind the key are not compared",
              head + Put(sig, key.size(), std::string("\xFF\x00\x75\xEB", 4)) + tail, m + jump),
      Patched(f + "two intact signatures: only the first is patched", head + sig + tail + sig, m + jump),
      LeftAlone(f + "0xEB is already patched", head + SignatureBytes(form, '\xEB') + tail),
      Fails(f + "jump byte 0x74", head + SignatureBytes(form, '\x74') + tail, kNotFound),
      Fails(f + "jump byte 0x00", head + SignatureBytes(form, '\x00') + tail, kNotFound),
      Fails(f + "jump byte 0xFF", head + SignatureBytes(form, '\xFF') + tail, kNotFound),
      Fails(f + "ends right after the check bytes", head + sig.substr(0, checkEnd), kNotFound),
      Fails(f + "ends inside the check bytes", head + sig.substr(0, checkEnd - 1), kNotFound),
      Fails(f + "ends inside the bytes not compared", head + sig.substr(0, key.size() + 2), kNotFound),
      Fails(f + "ends right after the key", head + key, kNotFound),
      Fails(f + "first check byte wrong", head + wrongFirstCheck + tail, kNotFound),
      Fails(f + "last check byte wrong", head + wrongLastCheck + tail, kNotFound),
      Fails(f + "wrong check bytes, a further intact signature", head + wrongLastCheck + tail + sig, kUnsafe),
      Fails(f + "wrong check bytes, a further key at the first offset searched", Put(refused, m + further, key),
            kUnsafe),
      Fails(f + "wrong check bytes, a key one byte before the offset searched", Put(refused, m + further - 1, key),
            kNotFound),
      Fails(f + "wrong check bytes, a key right behind the first", Put(refused, m + key.size(), key), kNotFound),
  };
}

// Every row of both forms, then those where the two forms meet.
std::vector<PatchCase> AllCases() {
  const std::string sig1 = SignatureBytes(SignatureForm::kRegister);
  const std::string sig2 = SignatureBytes(SignatureForm::kStackFrame);
  const std::string head = Filler(700);
  const std::string mid = Filler(900, 4);
  std::vector<PatchCase> cases = CasesOfForm(SignatureForm::kRegister);
  for (PatchCase& c : CasesOfForm(SignatureForm::kStackFrame)) cases.push_back(std::move(c));
  std::vector<PatchCase> mixed = {
      LeftAlone("empty file", ""),
      LeftAlone("neither key", Filler(64 * 1024)),
      LeftAlone("a key with one of its zero bytes changed", head + WithByte(sig1, 13, '\x01') + mid),
      // Register form first, whatever the order in the file; no fallback to the other.
      Patched("both forms, the stack-frame one first", head + sig2 + mid + sig1, 700 + sig2.size() + 900 + 26),
      LeftAlone("register form already patched, stack-frame form unpatched",
                head + SignatureBytes(SignatureForm::kRegister, '\xEB') + mid + sig2),
      Fails("register form with wrong check bytes, stack-frame form intact",
            head + WithByte(sig1, 22, '\x00') + mid + sig2, kNotFound),
      Fails("register form ending early, stack-frame form intact before it", head + sig2 + mid + sig1.substr(0, 24),
            kNotFound),
  };
  for (PatchCase& c : mixed) cases.push_back(std::move(c));
  return cases;
}

TEST(PatchFileTest, JumpByteSignaturesAndRefusals) {
  for (const PatchCase& c : AllCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.Join("\\Controls.dcu");
    WriteFileBytes(target, c.content);

    if (c.message != nullptr) {
      try {
        PatchFile(target, NativeFileSystem());
        ADD_FAILURE() << "no failure";
      } catch (const Exception& e) {
        EXPECT_EQ(e.what(), Format(c.message, {target}));
      }
      EXPECT_EQ(ReadFolder(dir.Path()), (FolderContent{{"Controls.dcu", c.content}}));
      continue;
    }
    EXPECT_EQ(PatchFile(target, NativeFileSystem()), c.result);
    if (c.result) {
      EXPECT_EQ(ReadFolder(dir.Path()), (FolderContent{{"Controls.dcu", WithByte(c.content, c.patchedAt, '\xEB')},
                                                       {"Controls.dcu.org", c.content}}));
    } else {
      EXPECT_EQ(ReadFolder(dir.Path()), (FolderContent{{"Controls.dcu", c.content}}));
    }
  }
}

// InspectFile foresees PatchFile on every row: unpatched where it patches,
// patched or without a signature where it leaves the file alone, unsafe where
// it refuses; and it changes nothing.
TEST(PatchFileTest, InspectionForeseesThePatch) {
  for (const PatchCase& c : AllCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.Join("\\Controls.dcu"), copy = dir.Join("\\copy\\Controls.dcu");
    WriteFileBytes(target, c.content);
    const FileState state = InspectFile(target, NativeFileSystem());
    EXPECT_EQ(ReadFolder(dir.Path()), (FolderContent{{"Controls.dcu", c.content}}));
    WriteFileBytes(copy, c.content);
    FileState foreseen = FileState::kUnsafe;
    try {
      const PatchOutcome outcome = PatchFileOutcome(copy, NativeFileSystem());
      foreseen = outcome == PatchOutcome::kPatched          ? FileState::kUnpatched
                 : outcome == PatchOutcome::kAlreadyPatched ? FileState::kPatched
                                                            : FileState::kNoSignature;
    } catch (const Exception&) {
    }
    EXPECT_EQ(static_cast<int>(state), static_cast<int>(foreseen));
  }
  EXPECT_EQ(InspectFile(TempDir().Join("\\missing.dcu"), NativeFileSystem()), FileState::kNoFile);
}

TEST(PatchFileTest, NoSuchFileCreatesNothing) {
  TempDir dir;
  EXPECT_FALSE(PatchFile(dir.Join("\\Controls.dcu"), NativeFileSystem()));
  EXPECT_TRUE(ReadFolder(dir.Path()).empty());
}

// The reason behind PatchFile's false, for a caller that must know whether the
// file holds the patch.
TEST(PatchFileTest, TheOutcomeTellsWhetherTheFileHoldsThePatch) {
  const std::string unpatched = Filler(500) + SignatureBytes(SignatureForm::kRegister) + Filler(20, 3);
  struct Case {
    const char* name;
    bool exists;
    std::string content;
    PatchOutcome outcome;
  } const cases[] = {
      {"no file", false, "", PatchOutcome::kNoFile},
      {"no search key", true, Filler(500), PatchOutcome::kNoSignature},
      {"unpatched", true, unpatched, PatchOutcome::kPatched},
      {"patched", true, WithByte(unpatched, 500 + 26, '\xEB'), PatchOutcome::kAlreadyPatched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.exists) WriteFileBytes(dir.Join("\\Controls.dcu"), c.content);
    EXPECT_EQ(PatchFileOutcome(dir.Join("\\Controls.dcu"), NativeFileSystem()), c.outcome);
  }
}

// The states a target can be in before the call, and what a successful patch
// leaves: a first backup always survives, leftovers are overwritten or removed.
TEST(PatchFileTest, StartingStates) {
  const std::string former = Filler(3000) + SignatureBytes(SignatureForm::kStackFrame) + Filler(50, 5);
  const std::string patched = WithByte(former, 3000 + 34, '\xEB');
  struct Case {
    const char* name;
    FolderContent before;
    bool result;
    FolderContent after;
  } const cases[] = {
      {"unpatched", {{"Controls.dcu", former}}, true, {{"Controls.dcu", patched}, {"Controls.dcu.org", former}}},
      {"unpatched, its copy as .org from an earlier patch",
       {{"Controls.dcu", former}, {"Controls.dcu.org", former}},
       true,
       {{"Controls.dcu", patched}, {"Controls.dcu.org", former}}},
      {"patched",
       {{"Controls.dcu", patched}, {"Controls.dcu.org", former}},
       false,
       {{"Controls.dcu", patched}, {"Controls.dcu.org", former}}},
      // Longer than the new content: what is not truncated would show.
      {".patch.tmp left over",
       {{"Controls.dcu", former}, {"Controls.dcu.patch.tmp", former + former}},
       true,
       {{"Controls.dcu", patched}, {"Controls.dcu.org", former}}},
      {"scratch file left over beside a backup",
       {{"Controls.dcu", former}, {"Controls.dcu.org", former}, {"Controls.dcu.delete_temporary.tmp", "old"}},
       true,
       {{"Controls.dcu", patched}, {"Controls.dcu.org", former}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::LayFolder(dir.Path(), c.before);
    EXPECT_EQ(PatchFile(dir.Join("\\Controls.dcu"), NativeFileSystem()), c.result);
    EXPECT_EQ(ReadFolder(dir.Path()), c.after);
    // A second call finds the jump byte patched and changes nothing.
    EXPECT_FALSE(PatchFile(dir.Join("\\Controls.dcu"), NativeFileSystem()));
    EXPECT_EQ(ReadFolder(dir.Path()), c.after);
  }
}

// Patching drops the file where its ".org" name is taken, so only a ".org"
// that is the file byte for byte lets it go on; anything else (the library
// an update replaced, a folder) is refused before anything is written.
TEST(PatchFileTest, AnOrgThatIsNotTheFileIsRefused) {
  const std::string former = Filler(3000) + SignatureBytes(SignatureForm::kStackFrame) + Filler(50, 5);
  struct Case {
    const char* name;
    std::string org;  // empty: a folder
    const char* what;
  } const cases[] = {
      {"an older version three bytes apart", WithByte(WithByte(WithByte(former, 10, 'a'), 20, 'b'), 2000, 'c'),
       "it holds other content (a RAD Studio update may have replaced the library after an earlier Patch)"},
      {"one byte longer", former + "x",
       "it holds other content (a RAD Studio update may have replaced the library after an earlier Patch)"},
      {"the file with its jump byte turned", WithByte(former, 3000 + 34, '\xEB'),
       "it holds other content (a RAD Studio update may have replaced the library after an earlier Patch)"},
      {"a folder", "", "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.Join("\\Controls.dcu"), org = target + ".org";
    WriteFileBytes(target, former);
    if (c.org.empty()) {
      std::filesystem::create_directory(dir.Path() + "/Controls.dcu.org");
    } else {
      WriteFileBytes(org, c.org);
    }
    const FolderContent before = ReadFolder(dir.Path());
    EXPECT_EQ(PatchFileOutcome(target, NativeFileSystem()), PatchOutcome::kForeignBackup);
    try {
      PatchFile(target, NativeFileSystem());
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), "\"" + org + "\" is not the original of \"" + target + "\": " + c.what + ". Move \"" + org +
                              "\" away, then try again.");
    }
    EXPECT_EQ(ReadFolder(dir.Path()), before);
  }
}

// The messages carry the name exactly as the caller spelt it, even where the
// file system found the file under another letter case.
TEST(PatchFileTest, MessagesNameTheFileAsPassed) {
  const std::string sig = SignatureBytes(SignatureForm::kRegister);
  const std::string wrongCheck = WithByte(sig, 21, '\x8A');
  struct Case {
    const char* name;
    std::string content;
    const char* message;
  } const cases[] = {
      {"unsafe", Filler(100) + wrongCheck + Filler(100, 2) + sig, kUnsafe},
      {"pattern not found", Filler(100) + wrongCheck + Filler(100, 2), kNotFound},
      {"wrong jump byte", Filler(100) + SignatureBytes(SignatureForm::kRegister, '\x90'), kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir.Join("\\lib\\Controls.dcu"), c.content);
    const std::string asPassed = dir.Join("\\LIB\\controls.DCU");
    try {
      PatchFile(asPassed, NativeFileSystem());
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), Format(c.message, {asPassed}));
    }
    EXPECT_EQ(ReadFolder(dir.Join("\\lib")), (FolderContent{{"Controls.dcu", c.content}}));
  }
}

// A leftover under a name the patch needs that cannot be deleted (read-only
// with other names, in use) stops the patch before anything moves, and the
// message says how to get it out of the way.
TEST(PatchFileTest, ALeftoverThatCannotBeDeletedSaysWhatToDo) {
  const std::string former = Filler(300) + SignatureBytes(SignatureForm::kRegister) + Filler(40, 2);
  struct Case {
    const char* leftover;
    FolderContent before;
  } const cases[] = {
      {"Controls.dcu.patch.tmp", {{"Controls.dcu", former}, {"Controls.dcu.patch.tmp", "left over"}}},
      {"Controls.dcu.delete_temporary.tmp",
       {{"Controls.dcu", former}, {"Controls.dcu.org", former}, {"Controls.dcu.delete_temporary.tmp", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftover);
    TempDir dir;
    LayFolder(dir.Path(), c.before);
    testing::FaultInjectingFileSystem fs{NativeFileSystem()};
    fs.MakeUndeletable(dir.Join("\\") + c.leftover);
    try {
      PatchFile(dir.Join("\\Controls.dcu"), fs);
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), "Cannot delete the leftover file \"" + dir.Join("\\") + c.leftover +
                              "\". If it is read-only, clear that attribute or remove the file yourself (Quillmend "
                              "leaves the attribute of a file that has other names, such as hard links), then try "
                              "again.");
    }
    EXPECT_EQ(ReadFolder(dir.Path()), c.before);
  }
}

#ifndef _WIN32

// A link planted under the temporary name (by anyone, before an elevated run)
// is removed, never written through: the file it leads to keeps its content,
// and the patched content goes to a new file.
TEST(PatchFileTest, ALinkUnderTheTemporaryNameIsNeverWrittenThrough) {
  const std::string former = Filler(300) + SignatureBytes(SignatureForm::kRegister) + Filler(40, 2);
  for (const bool symbolic : {false, true}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    TempDir dir;
    const std::string victim = dir.Join("\\victim.txt");
    WriteFileBytes(dir.Join("\\Controls.dcu"), former);
    WriteFileBytes(victim, "someone else's file");
    const std::filesystem::path link = testing::LocalPath(dir.Join("\\Controls.dcu.patch.tmp"));
    if (symbolic) {
      std::filesystem::create_symlink(testing::LocalPath(victim), link);
    } else {
      std::filesystem::create_hard_link(testing::LocalPath(victim), link);
    }

    EXPECT_TRUE(PatchFile(dir.Join("\\Controls.dcu"), NativeFileSystem()));

    EXPECT_EQ(ReadFolder(dir.Path()), (FolderContent{{"Controls.dcu", WithByte(former, 300 + 26, '\xEB')},
                                                     {"Controls.dcu.org", former},
                                                     {"victim.txt", "someone else's file"}}));
  }
}

#endif

}  // namespace
}  // namespace quillmend
