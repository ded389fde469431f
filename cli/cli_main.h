#pragma once
// The console program's whole run, apart from the console itself.

#include <string>
#include <vector>

namespace quillmend::cli {

int RunCli(const std::vector<std::string>& args);

}  // namespace quillmend::cli
