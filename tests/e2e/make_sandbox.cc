// make_sandbox: writes a generated RAD Studio 2007 installation and registers
// it, or takes it away again, for running Quillmend where no real one exists.
//
//   make_sandbox [--system-pas] ROOTDIR [SYSTEMDIR]   write the files, set RootDir
//   make_sandbox --remove ROOTDIR [SYSTEMDIR]         remove the files and RootDir
//
// Only a folder that make_sandbox made is ever written to again or removed.
// SYSTEMDIR defaults to the system directory, which is where Quillmend looks.

#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/sandbox.h"

namespace {

int Usage() {
  std::fputs(
      "usage: make_sandbox [--system-pas] ROOTDIR [SYSTEMDIR]\n"
      "       make_sandbox --remove ROOTDIR [SYSTEMDIR]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmend::e2e;
  // Names in the ANSI code page: the C library's conversions, which
  // std::filesystem goes through, must use it as well.
  std::setlocale(LC_CTYPE, "");
  bool remove = false;
  bool systemPas = false;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--remove") {
      remove = true;
    } else if (arg == "--system-pas") {
      systemPas = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      dirs.push_back(arg);
    }
  }
  if (dirs.empty() || dirs.size() > 2 || (remove && systemPas)) return Usage();
  try {
    // A trail byte 0x5C ends many a name in code page 932: no separator.
    for (std::string& dir : dirs)
      if (dir.size() > 3) dir = quillmend::ExcludeTrailingPathDelimiter(dir);
    const Installation installation{dirs[0], dirs.size() == 2 ? dirs[1] : SystemDirectory()};
    if (remove) {
      if (!IsSandbox(installation)) {
        std::error_code ec;
        if (std::filesystem::exists(installation.rootDir, ec))
          std::fprintf(stderr, "make_sandbox: %s is no sandbox; nothing removed\n", installation.rootDir.c_str());
        return 0;
      }
      DeleteRootDirValue();
      RemoveSandbox(installation);
    } else {
      WriteSandbox(installation, Sandbox(systemPas));
      SetRootDirValue(installation.rootDir);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_sandbox: %s\n", error.what());
    return 1;
  }
  return 0;
}
