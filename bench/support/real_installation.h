#pragma once
// What the benchmarks that write a sandbox installation into a Wine prefix
// check first: that the prefix holds no real one.

#include <string>

#include "tests/e2e/sandbox.h"

namespace quillmend::bench {

// A real installation in this prefix stays untouched: its registry value and
// its files are neither overwritten nor removed afterwards. What an earlier,
// interrupted run left (its sandbox, the value naming it, and files in the
// system folder with the sandbox's own content) is the benchmark's own; the
// sandbox's mark alone vouches for nothing in the system folder. Throws
// std::runtime_error naming what is there, and `bench`'s help.
void RefuseARealInstallation(const e2e::Installation& installation, const std::string& bench);

}  // namespace quillmend::bench
