#pragma once
// Where the running test program lies, for the files the build puts at fixed
// places beside it (Quillmend.exe, planted DLLs, manifests). Windows only.

#include <string>

namespace quillmend::testing {

// The full name of this program's own file.
std::string ThisProgram();
// `relative` (Windows form, "..\" allowed) from this program's folder, as a full name.
std::string BesideThisProgram(const std::string& relative);

}  // namespace quillmend::testing
