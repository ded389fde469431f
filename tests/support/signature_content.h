#pragma once
// Library-file content for tests and the sandbox installation: filler that
// looks like 32-bit x86 code (zero bytes included) with a compiled
// TWinControl.DefaultHandler signature placed where the caller wants it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillmend::testing {

// The two forms of the compiled method, as the engine knows them.
enum class SignatureForm { kRegister = 1, kStackFrame = 2 };

// The signature's bytes from the first key byte up to and including the jump
// byte and its displacement: key, 4 displacement bytes, check bytes, jump.
std::string SignatureBytes(SignatureForm form, char jumpByte = '\x75');
// Offset of the jump byte from the first byte of the key.
std::size_t JumpByteOffset(SignatureForm form);
// The search key alone.
std::string SignatureKey(SignatureForm form);

// Deterministic code-like filler that contains neither search key.
std::string CodeLikeFiller(std::size_t size, std::uint32_t seed = 1);

// Filler of `size` bytes with the signature placed at `signatureAt`.
std::string ContentWithSignature(std::size_t size, std::size_t signatureAt,
                                 SignatureForm form = SignatureForm::kRegister, char jumpByte = '\x75',
                                 std::uint32_t seed = 1);

}  // namespace quillmend::testing
