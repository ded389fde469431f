#include "tests/support/signature_content.h"

#include <stdexcept>

namespace quillmend::testing {
namespace {

// Written out here rather than taken from the engine, so that a fault in the
// engine's own table shows up as a failing test.
const std::string kKey1("\x53\x56\x57\x55\x8B\xDA\x8B\xF0\x83\xBE\xB4\x01\x00\x00\x00\x0F\x84", 17);
const std::string kCheck1("\x8B\x3B\x83\xFF\x7B", 5);
const std::string kKey2(
    "\x55\x8B\xEC\x83\xC4\xF8\x89\x55\xF8\x89\x45\xFC\x8B\x45\xFC\x83\xB8\xB4\x01\x00\x00\x00\x0F\x84", 24);
const std::string kCheck2("\x8B\x45\xF8\x83\x38\x7B", 6);
const std::string kDisplacement("\x2A\x01\x00\x00", 4);  // jz near +0x12A

// Instruction-sized snippets of ordinary compiled Delphi code.
const char* const kSnippets[] = {
    "\x55",                      // push ebp
    "\x8B\xEC",                  // mov ebp, esp
    "\x53",                      // push ebx
    "\x8B\xD8",                  // mov ebx, eax
    "\x33\xC0",                  // xor eax, eax
    "\xE8\x10\x20\x00\x00",      // call rel32 (zero bytes)
    "\x89\x45\xFC",              // mov [ebp-4], eax
    "\x83\xC4\xF8",              // add esp, -8
    "\x5B",                      // pop ebx
    "\xC3",                      // ret
    "\x00\x00\x00\x00",          // padding and data
    "\x8B\x45\x08",              // mov eax, [ebp+8]
    "\x74\x05",                  // jz short
    "\x0F\x85\x40\x00\x00\x00",  // jnz near
    "\x90",                      // nop
};
const std::size_t kSnippetLengths[] = {1, 2, 1, 2, 2, 5, 3, 3, 1, 1, 4, 3, 2, 6, 1};

}  // namespace

std::string SignatureKey(SignatureForm form) { return form == SignatureForm::kRegister ? kKey1 : kKey2; }

std::string SignatureBytes(SignatureForm form, char jumpByte) {
  const bool first = form == SignatureForm::kRegister;
  return (first ? kKey1 : kKey2) + kDisplacement + (first ? kCheck1 : kCheck2) + jumpByte + "\x1C";
}

std::size_t JumpByteOffset(SignatureForm form) { return form == SignatureForm::kRegister ? 26 : 34; }

std::string CodeLikeFiller(std::size_t size, std::uint32_t seed) {
  std::string filler;
  filler.reserve(size + 8);
  std::uint32_t state = seed * 2654435761u + 12345u;
  while (filler.size() < size) {
    state = state * 1664525u + 1013904223u;
    const std::size_t pick = (state >> 16) % (sizeof kSnippetLengths / sizeof kSnippetLengths[0]);
    filler.append(kSnippets[pick], kSnippetLengths[pick]);
  }
  filler.resize(size);
  // No snippet sequence forms a key (both need 0x0F 0x84 after a cmp), but make sure.
  if (filler.find(kKey1) != std::string::npos || filler.find(kKey2) != std::string::npos) {
    throw std::logic_error("filler contains a search key");
  }
  return filler;
}

std::string ContentWithSignature(std::size_t size, std::size_t signatureAt, SignatureForm form, char jumpByte,
                                 std::uint32_t seed) {
  const std::string signature = SignatureBytes(form, jumpByte);
  if (signatureAt + signature.size() > size) throw std::invalid_argument("signature does not fit");
  std::string content = CodeLikeFiller(size, seed);
  content.replace(signatureAt, signature.size(), signature);
  return content;
}

}  // namespace quillmend::testing
