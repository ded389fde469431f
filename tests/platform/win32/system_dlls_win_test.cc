// Loading Windows' own DLLs, both ways the tool may take: by the loader's
// search flags and by full paths. A module planted under a DLL's name beside
// the exe or in the current directory, where an ordinary load by name finds
// it, is never loaded;
// a system DLL comes from the system folder, or from the side-by-side store
// when an activation context asks for the common controls 6.
//
// What changes a whole process (its DLL search; the one comctl32 that Wine
// keeps per process, whichever was asked for first) runs in a child process
// of its own, as a death test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/exception.h"
#include "platform/win32/system_dlls.h"
#include "platform/win32/windows_api.h"
#include "tests/support/this_program.h"

namespace quillmend::win32 {
namespace {

// Copies of this test made by the build: one in the folder that the tests
// make their current directory, one beside the test.
constexpr const char* kPlanted = "quillmend_planted.dll";
constexpr const char* kBeside = "quillmend_beside.dll";
const char* const kPlants[] = {kPlanted, kBeside};

const struct Way {
  const char* name;
  DllSearch how;
} kWays[] = {{"search flags", DllSearch::kSearchFlags}, {"full paths", DllSearch::kFullPaths}};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether a module's file is the DLL of that name in the system folder (or,
// for this 32-bit process on 64-bit Windows, in the folder standing in for it).
bool IsInSystemFolder(const std::string& file, const std::string& dll) {
  char folder[MAX_PATH];
  const std::string system(folder, GetSystemDirectoryA(folder, MAX_PATH));
  const std::string wow64(folder, GetSystemWow64DirectoryA(folder, MAX_PATH));
  for (const std::string& candidate : {system, wow64})
    if (!candidate.empty() && file == Lower(candidate + "\\" + dll)) return true;
  return false;
}

// The file of the module that holds `address`, in lower case.
std::string ModuleFileOf(const void* address) {
  HMODULE module = nullptr;
  const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExA(flags, static_cast<LPCSTR>(address), &module)) return "";
  char path[MAX_PATH];
  return Lower(std::string(path, GetModuleFileNameA(module, path, MAX_PATH)));
}

std::string ModuleFileOf(SystemDllProc address) { return ModuleFileOf(reinterpret_cast<const void*>(address)); }

// Where a DLL of the process was loaded from, if at all.
std::string WhereLoaded(const char* dll) {
  const HMODULE module = GetModuleHandleA(dll);
  if (!module) return "not loaded";
  const std::string file = ModuleFileOf(module);
  return IsInSystemFolder(file, dll) ? "from the system folder" : "from " + file;
}

std::string LoadFailure(const char* dll, const char* function, DllSearch how) {
  try {
    SystemDllProcAddress(dll, function, how);
  } catch (const Exception& error) {
    return error.what();
  }
  return "(loaded)";
}

// The build's planted folder is the current directory for a test's life.
class PlantedCurrentDirectory {
 public:
  PlantedCurrentDirectory() {
    char previous[MAX_PATH];
    previous_.assign(previous, GetCurrentDirectoryA(MAX_PATH, previous));
    entered_ = SetCurrentDirectoryA(testing::BesideThisProgram("planted").c_str()) != FALSE;
  }
  ~PlantedCurrentDirectory() { SetCurrentDirectoryA(previous_.c_str()); }
  PlantedCurrentDirectory(const PlantedCurrentDirectory&) = delete;
  PlantedCurrentDirectory& operator=(const PlantedCurrentDirectory&) = delete;

  // Whether an ordinary load by name finds a planted module: without that
  // the tests below prove nothing.
  bool IsFound(const char* plant) const {
    HMODULE planted = entered_ ? LoadLibraryA(plant) : nullptr;
    if (planted) FreeLibrary(planted);
    return planted != nullptr;
  }

 private:
  std::string previous_;
  bool entered_ = false;
};

// A child's report on stderr, then its end.
[[noreturn]] void ExitReporting(const std::string& report) {
  std::fprintf(stderr, "%s\n", report.c_str());
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(SystemDllsTest, NeverLoadsADllFromOutsideTheSystemFolder) {
  const PlantedCurrentDirectory planted;
  for (const char* plant : kPlants) ASSERT_TRUE(planted.IsFound(plant)) << plant;
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    for (const char* dll : {kPlanted, kBeside, "quillmend_missing.dll"})
      EXPECT_EQ(LoadFailure(dll, "main", way.how), std::string("Failed to load '") + dll + "'");
  }
}

TEST(SystemDllsTest, FindsSystemFunctionsInTheSystemFolder) {
  struct Case {
    const char* dll;
    const char* function;
  } const cases[] = {
      {"uxtheme.dll", "IsThemeActive"},
      {"version.dll", "GetFileVersionInfoSizeA"},
      {"winmm.dll", "timeGetTime"},
  };
  for (const Way& way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.dll);
      const std::string file = ModuleFileOf(SystemDllProcAddress(c.dll, c.function, way.how));
      EXPECT_TRUE(IsInSystemFolder(file, c.dll)) << file;
      EXPECT_EQ(LoadFailure(c.dll, "QuillmendNoSuchFunction", way.how),
                std::string("Failed to find QuillmendNoSuchFunction in '") + c.dll + "'");
    }
  }
}

// After the restriction an ordinary load by name finds neither plant. Without
// the search flags the exe's folder stays in Windows' search, and the visual
// styles' DLL is loaded from the system folder before anything asks for it by
// name; the current directory leaves the search on Windows only (Wine keeps it
// after SetDllDirectoryA("")), so neither plant's fate shows here.
TEST(SystemDllsTest, RestrictsTheSearchOfTheWholeProcess) {
  const struct Row {
    Way way;
    const char* report;  // a regular expression
  } rows[] = {
      {kWays[0], "^plant skipped, beside skipped, "},
      {kWays[1], ", uxtheme from the system folder\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EXIT(
        {
          const PlantedCurrentDirectory planted;
          if (!planted.IsFound(kPlanted) || !planted.IsFound(kBeside)) ExitReporting("the plants are not found");
          RestrictDllSearchToSystemFolder(row.way.how);
          ExitReporting(std::string("plant ") + (planted.IsFound(kPlanted) ? "loaded" : "skipped") + ", beside " +
                        (planted.IsFound(kBeside) ? "loaded" : "skipped") + ", uxtheme " + WhereLoaded("uxtheme.dll"));
        },
        ::testing::ExitedWithCode(0), row.report)
        << row.way.name;
  }
}

// What the tool's process manifest does for its windows: the common controls
// 6 from the side-by-side store, never the system folder's older ones.
TEST(SystemDllsTest, TakesTheCommonControlsTheActivationContextAsksFor) {
  for (const Way& way : kWays) {
    EXPECT_EXIT(
        {
          const std::string manifest = testing::BesideThisProgram(COMMON_CONTROLS6_MANIFEST_FROM_TESTS);
          ACTCTXA request{};
          request.cbSize = sizeof(request);
          request.lpSource = manifest.c_str();
          HANDLE context = CreateActCtxA(&request);
          ULONG_PTR cookie = 0;
          if (context == INVALID_HANDLE_VALUE || !ActivateActCtx(context, &cookie))
            ExitReporting("no activation context from " + manifest);
          ExitReporting(ModuleFileOf(SystemDllProcAddress("comctl32.dll", "InitCommonControlsEx", way.how)));
        },
        ::testing::ExitedWithCode(0), "\\\\winsxs\\\\.*\\\\comctl32.dll\n")
        << way.name;
  }
}

}  // namespace
}  // namespace quillmend::win32
