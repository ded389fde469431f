// The exes of the release on Windows XP SP3, the oldest system RAD Studio 2007
// runs on: the loader there refuses an exe that imports a function its DLL
// lacks, or whose headers ask for a later system. Checked against the names
// XP SP3's DLLs export (xp-sp3/, one list per DLL an exe imports from).

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"
#include "tests/exe/pe_file.h"
#include "tests/exe/shipped_exes.h"

namespace {

using quillmend::testing::Lower;
using quillmend::testing::PathOf;
using quillmend::testing::PeFile;
using quillmend::testing::ShippedExe;

// The names XP SP3's DLL of this name exports; empty when there is no list.
std::set<std::string> XpSp3Exports(const std::string& dll) {
  std::string stem = Lower(dll);
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".dll") == 0) stem.resize(stem.size() - 4);
  std::ifstream in(quillmend::testing::BesideThisProgram(XP_SP3_EXPORTS_FROM_TESTS "\\" + stem + ".txt"));
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.insert(line);
  return names;
}

class ExeOnWindowsXpTest : public ::testing::TestWithParam<ShippedExe> {};

INSTANTIATE_TEST_SUITE_P(Exes, ExeOnWindowsXpTest, ::testing::ValuesIn(quillmend::testing::kShippedExes),
                         quillmend::testing::ShippedExeName);

TEST_P(ExeOnWindowsXpTest, ImportsOnlyWhatXpSp3Exports) {
  const PeFile exe(PathOf(GetParam()));
  const std::vector<quillmend::testing::PeImport> imports = exe.Imports();
  ASSERT_FALSE(imports.empty()) << "no import table";
  std::size_t checked = 0;
  for (const auto& import : imports) {
    const std::set<std::string> exported = XpSp3Exports(import.dll);
    if (exported.empty()) {
      ADD_FAILURE() << import.dll << ": no list of what XP SP3 exports";
      continue;
    }
    for (const std::string& function : import.functions) {
      EXPECT_EQ(exported.count(function), 1u) << import.dll << "!" << function << " is not on XP SP3";
      ++checked;
    }
    for (WORD ordinal : import.ordinals) ADD_FAILURE() << import.dll << " ordinal " << ordinal << ": not checkable";
  }
  EXPECT_GT(checked, 0u) << "no imported function was read";
}

// XP's loader refuses an image that names a later system as its minimum
// (5.1 is XP), and a load configuration directory of any size but the 64
// bytes its IMAGE_LOAD_CONFIG_DIRECTORY32 has. An exe that pins its versions
// (the console program asks for XP outright) carries exactly those, and each
// its own subsystem.
TEST_P(ExeOnWindowsXpTest, HeadersAskForNothingAfterXp) {
  constexpr unsigned kXp = 0x0501;
  const ShippedExe& shipped = GetParam();
  const PeFile exe(PathOf(shipped));
  const IMAGE_OPTIONAL_HEADER32& header = exe.OptionalHeader();
  struct Version {
    const char* name;
    unsigned major;
    unsigned minor;
  };
  const Version versions[] = {
      {"operating system", header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion},
      {"subsystem", header.MajorSubsystemVersion, header.MinorSubsystemVersion},
  };
  for (const Version& v : versions) {
    EXPECT_LE(v.major << 8 | v.minor, kXp) << v.name << " version " << v.major << "." << v.minor;
    if (shipped.exactVersion != 0) {
      EXPECT_EQ(v.major << 8 | v.minor, shipped.exactVersion) << v.name << " version " << v.major << "." << v.minor;
    }
  }
  EXPECT_EQ(header.Subsystem, shipped.subsystem);

  const IMAGE_DATA_DIRECTORY loadConfig = exe.Directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
  if (loadConfig.VirtualAddress != 0) {
    EXPECT_EQ(loadConfig.Size, 64u) << "load configuration directory size";
  }
}

}  // namespace
