// The Win32 system answers: the system directory, and registry values read
// back from a key of this test's own in the 32-bit view of HKEY_LOCAL_MACHINE.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/exception.h"
#include "platform/system_info.h"
#include "platform/win32/system_info_win.h"
#include "platform/win32/windows_api.h"

namespace quillmend {
namespace {

class SystemInfoWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keyPath_ = "Software\\QuillmendTest\\SystemInfo-" + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      RegDeleteKeyExA(HKEY_LOCAL_MACHINE, keyPath_.c_str(), view, 0);
      RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "Software\\QuillmendTest", view, 0);  // fails while others use it
    }
  }
  void SetValue(const char* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }

  std::string keyPath_;
  HKEY key_ = nullptr;
};

TEST_F(SystemInfoWinTest, ReadsTextValuesAsStoredAndRefusesOtherTypes) {
  struct Case {
    const char* name;
    DWORD type;
    std::string stored;  // the raw bytes, null included only where given
    const char* text;    // null: the read throws
  } const cases[] = {
      {"terminated", REG_SZ, std::string("C:\\RAD\\\0", 8), "C:\\RAD\\"},
      {"unterminated", REG_SZ, "C:\\RAD", "C:\\RAD"},
      {"expandable, not expanded", REG_EXPAND_SZ, std::string("%SystemRoot%\\x\0", 15), "%SystemRoot%\\x"},
      {"ends at the first null", REG_SZ, std::string("C:\\A\0junk\0", 10), "C:\\A"},
      {"empty", REG_SZ, "", ""},
      {"number", REG_DWORD, std::string("\x01\0\0\0", 4), nullptr},
      {"bytes", REG_BINARY, "C:\\RAD", nullptr},
      {"list", REG_MULTI_SZ, std::string("C:\\RAD\0\0", 8), nullptr},
  };
  for (const Case& c : cases) SetValue(c.name, c.type, c.stored);

  const std::unique_ptr<SystemInfo::RegistryKey> key = NativeSystemInfo().OpenLocalMachineKeyReadOnly(keyPath_);
  ASSERT_NE(key, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(key->ValueExists(c.name));
    if (c.text) {
      EXPECT_EQ(key->ReadString(c.name), c.text);
    } else {
      EXPECT_THROW(key->ReadString(c.name), Exception);
    }
  }
  EXPECT_FALSE(key->ValueExists("RootDir"));
  EXPECT_THROW(key->ReadString("RootDir"), Exception);
}

// RAD Studio 2007 registers itself in the 32-bit view; on 64-bit Windows the
// same path in the 64-bit view is another key, which must not be read.
TEST_F(SystemInfoWinTest, ReadsThe32BitViewOfTheRegistry) {
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) GTEST_SKIP() << "no 64-bit view on this system";
  SetValue("RootDir", REG_SZ, std::string("C:\\32\0", 6));
  HKEY key64 = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                            nullptr, &key64, nullptr),
            ERROR_SUCCESS);
  const std::string text64("C:\\64\0", 6);
  RegSetValueExA(key64, "RootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(text64.data()), 6);
  RegCloseKey(key64);

  const std::unique_ptr<SystemInfo::RegistryKey> key = NativeSystemInfo().OpenLocalMachineKeyReadOnly(keyPath_);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadString("RootDir"), "C:\\32");
}

// The text ends at the first null or with the data the query gave; the bytes
// after the data are no part of it, whatever they hold (a value stored without
// its null leaves no null there).
TEST(RegistryTextTest, TextEndsWithTheDataOrAtItsFirstNull) {
  struct Case {
    const char* name;
    std::string buffer;  // the data, then bytes that follow it in memory
    std::size_t size;    // of the data, as the query gave it
    const char* text;
  } const cases[] = {
      {"no null, other bytes after the data", "C:\\RADjunk", 6, "C:\\RAD"},
      {"a null inside the data", std::string("C:\\A\0junk", 9), 9, "C:\\A"},
      {"a null as the last byte", std::string("C:\\A\0junk", 9), 5, "C:\\A"},
      {"no data, other bytes after it", "junk", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(win32::RegistryText(reinterpret_cast<const BYTE*>(c.buffer.data()), c.size), c.text);
  }
}

// What the key was opened with, by the reader through the seam.
struct OpenKeyRequest {
  HKEY root = nullptr;
  std::string path;
  REGSAM access = 0;
};
OpenKeyRequest lastOpenKeyRequest;

LONG WINAPI RecordingOpenKey(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY opened) {
  lastOpenKeyRequest = {root, path, access};
  return RegOpenKeyExA(root, path, options, access, opened);
}

// A standard user may read HKEY_LOCAL_MACHINE but not change it: the key is
// opened with read rights only, else Windows denies it and start-up ends as
// if RAD Studio were not installed. (Wine grants more, so only the request
// itself shows it.)
TEST_F(SystemInfoWinTest, TheKeyIsOpenedForReadingOnlyInThe32BitView) {
  SetValue("RootDir", REG_SZ, std::string("C:\\RAD\0", 7));
  const std::unique_ptr<SystemInfo> system = win32::CreateSystemInfo(RecordingOpenKey);

  const std::unique_ptr<SystemInfo::RegistryKey> key = system->OpenLocalMachineKeyReadOnly(keyPath_);

  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadString("RootDir"), "C:\\RAD");
  EXPECT_EQ(lastOpenKeyRequest.root, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(lastOpenKeyRequest.path, keyPath_);
  EXPECT_EQ(lastOpenKeyRequest.access, static_cast<REGSAM>(KEY_READ | KEY_WOW64_32KEY));
}

TEST_F(SystemInfoWinTest, MissingKeyIsNotOpened) {
  EXPECT_EQ(NativeSystemInfo().OpenLocalMachineKeyReadOnly(keyPath_ + "\\missing"), nullptr);
}

TEST(SystemInfoWin, SystemDirectoryLengthOrNeededSize) {
  char buffer[260];
  const unsigned length = NativeSystemInfo().GetSystemDirectoryA(buffer, sizeof buffer);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof buffer);
  EXPECT_EQ(std::string(buffer).size(), length);
  char tooSmall[4];
  EXPECT_EQ(NativeSystemInfo().GetSystemDirectoryA(tooSmall, sizeof tooSmall), length + 1);
}

// Elevated exactly when the token says so: where the system has the token's
// elevation (Vista on), both answers agree; the tool's own asks for nothing
// newer than Windows XP.
TEST(IsElevatedTest, AgreesWithTheTokensElevation) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const BOOL known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  if (!known) GTEST_SKIP() << "no elevation class for tokens here (error " << GetLastError() << ")";
  EXPECT_EQ(NativeSystemInfo().IsElevated(), elevation.TokenIsElevated != 0);
}

}  // namespace
}  // namespace quillmend
