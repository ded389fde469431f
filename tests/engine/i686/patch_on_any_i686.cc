// A Patch and the search on a processor without SSE or SSE2: the engine as
// Quillmend.exe compiles it, built for 32-bit x86 and run by its test on an
// emulated Pentium II, where any vector instruction outside a filter that is
// taken only when supported ends the program with an illegal instruction.
// Prints what failed and exits 1 when an answer is wrong.
//
// Usage: patch_on_any_i686 portable|sse2|avx2   (the instruction set the
// search must choose on this processor)

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine/patch_engine.h"
#include "engine/search.h"
#include "tests/support/signature_content.h"
#include "tests/support/temp_dir.h"

namespace {

using quillmend::InstructionSet;
using quillmend::testing::SignatureForm;

struct NamedSet {
  const char* name;
  InstructionSet set;
};
constexpr NamedSet kSets[] = {
    {"portable", InstructionSet::kPortable}, {"sse2", InstructionSet::kSse2}, {"avx2", InstructionSet::kAvx2}};

const char* NameOf(InstructionSet set) {
  for (const NamedSet& s : kSets)
    if (s.set == set) return s.name;
  return "?";
}

int failures = 0;
void Check(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  ++failures;
}

struct PatchCase {
  const char* name;
  const char* file;
  SignatureForm form;
  std::size_t size;
  std::size_t signatureAt;
};
// Large enough that the search runs past its first blocks in every mode.
constexpr PatchCase kCases[] = {
    {"register form", "\\Controls.dcu", SignatureForm::kRegister, 1 << 20, 700001},
    {"stack-frame form", "\\vcl100.bpl", SignatureForm::kStackFrame, 1 << 18, 123},
};

void PatchOne(const quillmend::testing::TempDir& dir, const PatchCase& c) {
  const std::string name = dir.Join(c.file);
  const std::string content = quillmend::testing::ContentWithSignature(c.size, c.signatureAt, c.form);
  quillmend::testing::WriteFileBytes(name, content);
  quillmend::FileSystem& fs = quillmend::NativeFileSystem();
  const std::string row = std::string(c.name) + ": ";

  Check(quillmend::PatchFileOutcome(name, fs) == quillmend::PatchOutcome::kPatched, row + "Patch patches");
  std::string expected = content;
  expected[c.signatureAt + quillmend::testing::JumpByteOffset(c.form)] = '\xEB';
  Check(quillmend::testing::ReadFileBytes(name) == expected, row + "only the jump byte turns 0xEB");
  Check(quillmend::testing::ReadFileBytes(name + ".org") == content, row + "the backup holds the former content");
  Check(quillmend::PatchFileOutcome(name, fs) == quillmend::PatchOutcome::kAlreadyPatched,
        row + "a second Patch finds it patched");

  // Every instruction set, supported or not: where it is not, the search takes the portable path.
  const std::string key = quillmend::testing::SignatureKey(c.form);
  const int index = c.form == SignatureForm::kRegister ? 0 : 1;
  // The scan refers to its keys' bytes.
  const std::string first = quillmend::testing::SignatureKey(SignatureForm::kRegister);
  const std::string second = quillmend::testing::SignatureKey(SignatureForm::kStackFrame);
  for (const NamedSet& s : kSets) {
    Check(quillmend::FindKey(content, key, 0, s.set) == c.signatureAt, row + "FindKey with " + s.name);
    quillmend::FirstKeyScan scan(first, second, s.set);
    scan.Scan(std::string_view(content).substr(0, c.size / 2));
    const quillmend::KeyMatch match = scan.Finish(content);
    Check(match.key == index && match.offset == c.signatureAt, row + "FirstKeyScan with " + s.name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const NamedSet* expected = nullptr;
  for (const NamedSet& s : kSets)
    if (argc == 2 && std::strcmp(argv[1], s.name) == 0) expected = &s;
  if (expected == nullptr) {
    std::fprintf(stderr, "usage: %s portable|sse2|avx2\n", argv[0]);
    return 2;
  }
  try {
    const InstructionSet best = quillmend::BestInstructionSet();
    Check(best == expected->set, std::string("the search chose ") + NameOf(best) + ", not " + expected->name);
    const quillmend::testing::TempDir dir;
    for (const PatchCase& c : kCases) PatchOne(dir, c);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "FAILED: %s\n", e.what());
    return 1;
  }
  if (failures != 0) return 1;
  std::printf("Patched and searched on this processor; the search chose %s\n", expected->name);
  return 0;
}
