// The program entry of quillmend-cli.exe, a console program.

#include <string>
#include <vector>

#include "cli/cli_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quillmend::cli::RunCli(args);
}
