// plain_file_ops: the yardstick of cli_bench, a plain console program doing
// nothing but the file operations that quillmend-cli's commands make on the
// disk, in plain Win32 calls: no search, no checks, no discovery, and no
// start-up work of its own (it imports kernel32 and the C runtime only).
//
//   plain_file_ops version
//     one line on standard output, as quillmend-cli --version writes
//   plain_file_ops compare FILE...
//     each FILE read whole and FILE.org read once through one buffer, as
//     status compares a patched target with its backup
//   plain_file_ops patch FILE OFFSET [FILE OFFSET]...
//     each FILE read whole, the byte at OFFSET made the patched jump, the
//     content written to FILE.patch.tmp (a new file), flushed and closed, then
//     FILE -> FILE.org and FILE.patch.tmp -> FILE
//   plain_file_ops uninstall FILE...
//     FILE compared with FILE.org as above (the comparison that tells the
//     backup the file's original), FILE -> FILE.restorefile, FILE.org -> FILE,
//     FILE.restorefile deleted
//
// Exit status 0, or 1 with the failing call on standard error.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/support/plain_operations.h"

namespace {

using quillmend::bench::Compare;
using quillmend::bench::Patch;
using quillmend::bench::Uninstall;

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "version" && argc == 2) {
    std::fputs("plain_file_ops\n", stdout);
    return 0;
  }
  if (command == "compare" && argc >= 3) {
    for (int i = 2; i < argc; ++i) Compare(argv[i]);
    return 0;
  }
  if (command == "patch" && argc >= 4 && argc % 2 == 0) {
    for (int i = 2; i < argc; i += 2) Patch(argv[i], std::strtoul(argv[i + 1], nullptr, 10));
    return 0;
  }
  if (command == "uninstall" && argc >= 3) {
    for (int i = 2; i < argc; ++i) Uninstall(argv[i]);
    return 0;
  }
  std::fputs(
      "Usage: plain_file_ops version\n       plain_file_ops compare FILE...\n"
      "       plain_file_ops patch FILE OFFSET [FILE OFFSET]...\n       plain_file_ops uninstall FILE...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plain_file_ops: %s\n", error.what());
    return 1;
  }
}
