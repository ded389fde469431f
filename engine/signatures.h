#pragma once
// The two code signatures of the compiled TWinControl.DefaultHandler, tried in
// table order. Offsets count from the first byte of a match of the search key.

#include <array>
#include <cstddef>
#include <string_view>

namespace quillmend {

struct Signature {
  const char* form;               // which compiled form of the method this is
  std::string_view key;           // compared whole, zero bytes included
  std::size_t notComparedLength;  // the jz displacement behind the key
  std::string_view check;         // the bytes that must follow it
  std::size_t jumpByteOffset;     // 0x75 (jnz short) unpatched, 0xEB (jmp short) patched
  std::size_t furtherSearchFrom;  // where a further occurrence of the key is looked for

  std::size_t CheckOffset() const { return key.size() + notComparedLength; }
};

extern const std::array<Signature, 2> kSignatures;

}  // namespace quillmend
