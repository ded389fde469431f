#include "engine/signatures.h"

namespace quillmend {
namespace {

// A byte string from a literal of \x escapes; the literal's terminating null is not part of it.
template <std::size_t N>
constexpr std::string_view Bytes(const char (&literal)[N]) {
  return std::string_view(literal, N - 1);
}

// push ebx; push esi; push edi; push ebp; mov ebx, edx; mov esi, eax;
// cmp dword ptr [esi+1B4h], 0; jz near (opcode)
constexpr auto kPattern1 = Bytes("\x53\x56\x57\x55\x8B\xDA\x8B\xF0\x83\xBE\xB4\x01\x00\x00\x00\x0F\x84");
// mov edi, [ebx]; cmp edi, 7Bh
constexpr auto kCheck1 = Bytes("\x8B\x3B\x83\xFF\x7B");
// push ebp; mov ebp, esp; add esp, -8; mov [ebp-8], edx; mov [ebp-4], eax;
// mov eax, [ebp-4]; cmp dword ptr [eax+1B4h], 0; jz near (opcode)
constexpr auto kPattern2 =
    Bytes("\x55\x8B\xEC\x83\xC4\xF8\x89\x55\xF8\x89\x45\xFC\x8B\x45\xFC\x83\xB8\xB4\x01\x00\x00\x00\x0F\x84");
// mov eax, [ebp-8]; cmp dword ptr [eax], 7Bh
constexpr auto kCheck2 = Bytes("\x8B\x45\xF8\x83\x38\x7B");

static_assert(kPattern1.size() == 17 && kCheck1.size() == 5);
static_assert(kPattern2.size() == 24 && kCheck2.size() == 6);

}  // namespace

//                                          form               key        not compared  check    jump  further from
const std::array<Signature, 2> kSignatures = {{
    {"register form", kPattern1, 4, kCheck1, 26, 22},
    {"stack-frame form", kPattern2, 4, kCheck2, 34, 29},
}};

}  // namespace quillmend
