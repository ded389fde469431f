#include "cli/cli_main.h"

#include <cstdio>

namespace quillmend::cli {

int RunCli(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--version") {
    std::puts("quillmend-cli " QUILLMEND_VERSION_TEXT);
    return 0;
  }
  std::fputs("usage: quillmend-cli COMMAND [OPTIONS]\n", stderr);
  return 2;
}

}  // namespace quillmend::cli
