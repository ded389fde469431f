// The resources of each exe of the release as Windows reads them: the version
// information and the process manifest's identity (their versions the project
// version), the manifests (of the real manifest type) and the program icon.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"
#include "tests/exe/shipped_exes.h"

namespace {

using quillmend::testing::ManifestResource;
using quillmend::testing::PathOf;
using quillmend::testing::ShippedExe;

class LoadedAsData {
 public:
  explicit LoadedAsData(const std::string& path)
      : module_(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~LoadedAsData() {
    if (module_) FreeLibrary(module_);
  }
  LoadedAsData(const LoadedAsData&) = delete;
  LoadedAsData& operator=(const LoadedAsData&) = delete;
  HMODULE Get() const { return module_; }

 private:
  HMODULE module_;
};

// The raw bytes of one resource; empty when it is missing.
std::string ResourceBytes(HMODULE module, const char* name, const char* type) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

class ResourcesTest : public ::testing::TestWithParam<ShippedExe> {
 protected:
  void SetUp() override { ASSERT_NE(module_.Get(), nullptr) << "cannot load " << PathOf(GetParam()) << " as data"; }
  LoadedAsData module_{PathOf(GetParam())};
};

INSTANTIATE_TEST_SUITE_P(Exes, ResourcesTest, ::testing::ValuesIn(quillmend::testing::kShippedExes),
                         quillmend::testing::ShippedExeName);

// The file's version block, read through the version API.
class VersionInfo {
 public:
  explicit VersionInfo(const std::string& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) data_.clear();
  }
  bool Loaded() const { return !data_.empty(); }

  // The value at a sub-block path, or null when there is none.
  const void* Query(const std::string& block, UINT* length) const {
    void* value = nullptr;
    *length = 0;
    auto* data = const_cast<char*>(data_.data());
    if (!VerQueryValueA(data, block.c_str(), &value, length)) return nullptr;
    return value;
  }

 private:
  std::vector<char> data_;
};

// The project version, the one source of every version the exe carries.
struct ProjectVersion {
  unsigned long numbers[4] = {};
  std::string text, majorMinor;
  bool wellFormed = false;  // four numbers, written as they read
};

ProjectVersion TheProjectVersion() {
  ProjectVersion v;
  v.text = QUILLMEND_PROJECT_VERSION;
  const int read =
      std::sscanf(v.text.c_str(), "%lu.%lu.%lu.%lu", &v.numbers[0], &v.numbers[1], &v.numbers[2], &v.numbers[3]);
  v.majorMinor = std::to_string(v.numbers[0]) + "." + std::to_string(v.numbers[1]);
  v.wellFormed =
      read == 4 && v.text == v.majorMinor + "." + std::to_string(v.numbers[2]) + "." + std::to_string(v.numbers[3]);
  return v;
}

class VersionResourceTest : public ::testing::TestWithParam<ShippedExe> {};

INSTANTIATE_TEST_SUITE_P(Exes, VersionResourceTest, ::testing::ValuesIn(quillmend::testing::kShippedExes),
                         quillmend::testing::ShippedExeName);

TEST_P(VersionResourceTest, FixedPartTranslationAndStrings) {
  const ShippedExe& exe = GetParam();
  const ProjectVersion version = TheProjectVersion();
  ASSERT_TRUE(version.wellFormed) << "project version " << version.text;
  const DWORD high = version.numbers[0] << 16 | version.numbers[1], low = version.numbers[2] << 16 | version.numbers[3];
  const VersionInfo info(PathOf(exe));
  ASSERT_TRUE(info.Loaded()) << "no version information in " << PathOf(exe);

  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info.Query("\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  struct Field {
    const char* name;
    DWORD actual, expected;
  } const fields[] = {
      {"file version, high", fixed->dwFileVersionMS, high},
      {"file version, low", fixed->dwFileVersionLS, low},
      {"product version, high", fixed->dwProductVersionMS, high},
      {"product version, low", fixed->dwProductVersionLS, low},
      {"flags mask", fixed->dwFileFlagsMask, 0x3Fu},
      {"flags", fixed->dwFileFlags, 0u},
      {"operating system", fixed->dwFileOS, 4u},  // 32-bit Windows
      {"file type", fixed->dwFileType, 1u},       // application
      {"file subtype", fixed->dwFileSubtype, 0u},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.actual, f.expected);
  }

  const auto* translation = static_cast<const WORD*>(info.Query("\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(length, 2 * sizeof(WORD)) << "exactly one language and code page";
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);

  struct Entry {
    const char* name;
    std::string value;
  } const entries[] = {
      {"CompanyName", ""},
      {"FileDescription", exe.fileDescription},
      {"FileVersion", version.text},
      {"InternalName", exe.internalName},
      {"OriginalFilename", exe.originalFilename},
      {"ProductName", "Quillmend"},
      {"ProductVersion", version.majorMinor},
      {"Comments", ""},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    const auto* text =
        static_cast<const char*>(info.Query(std::string("\\StringFileInfo\\040904E4\\") + e.name, &length));
    if (e.value.empty() && !text) continue;  // an empty entry may be stored without a value
    ASSERT_NE(text, nullptr) << "missing from the string table 040904E4";
    EXPECT_EQ(std::string(text, strnlen(text, length)), e.value);
  }
}

// The elements of a manifest in document order: name and attributes.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
};

std::vector<Element> Elements(const std::string& xml) {
  static const std::regex tag(R"(<([A-Za-z][\w:.-]*)((?:\s+[\w:.-]+\s*=\s*"[^"]*")*)\s*/?>)");
  static const std::regex attribute(R"(([\w:.-]+)\s*=\s*"([^"]*)\")");
  std::vector<Element> elements;
  for (std::sregex_iterator t(xml.begin(), xml.end(), tag), end; t != end; ++t) {
    Element element{(*t)[1].str(), {}};
    const std::string attributes = (*t)[2].str();
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a) {
      element.attributes[(*a)[1].str()] = (*a)[2].str();
    }
    elements.push_back(std::move(element));
  }
  return elements;
}

using Attributes = std::map<std::string, std::string>;

TEST_P(ResourcesTest, ManifestsOfTheManifestType) {
  const Attributes commonControls = {
      {"type", "win32"},      {"name", "Microsoft.Windows.Common-Controls"},
      {"version", "6.0.0.0"}, {"publicKeyToken", "6595b64144ccf1df"},
      {"language", "*"},
  };
  for (const ManifestResource& c : GetParam().manifests) {
    SCOPED_TRACE("manifest " + std::to_string(c.id));
    // Found only when the resource has the real manifest type (24), not a
    // custom type spelled "RT_MANIFEST".
    const std::string text = ResourceBytes(module_.Get(), MAKEINTRESOURCEA(c.id), MAKEINTRESOURCEA(24));
    ASSERT_FALSE(text.empty()) << "no manifest resource " << c.id;
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);

    const std::vector<Element> elements = Elements(text);
    ASSERT_FALSE(elements.empty());
    std::vector<Attributes> identities, dependencies, levels;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const Element& e = elements[i];
      if (e.name == "assemblyIdentity") {
        const bool inDependency = i > 0 && elements[i - 1].name == "dependentAssembly";
        (inDependency ? dependencies : identities).push_back(e.attributes);
      }
      if (e.name == "requestedExecutionLevel") levels.push_back(e.attributes);
    }
    const Element& root = elements.front();
    EXPECT_EQ(root.name, "assembly");
    EXPECT_EQ(root.attributes, (Attributes{{"xmlns", "urn:schemas-microsoft-com:asm.v1"}, {"manifestVersion", "1.0"}}));

    if (c.ownIdentity) {
      ASSERT_EQ(identities.size(), 1u);
      EXPECT_EQ(identities[0]["type"], "win32");
      EXPECT_EQ(identities[0]["processorArchitecture"], "*");
      EXPECT_FALSE(identities[0]["name"].empty());
      EXPECT_EQ(identities[0]["version"], TheProjectVersion().text);
    } else {
      EXPECT_TRUE(identities.empty());
    }
    if (c.commonControlsArchitecture) {
      Attributes dependency = commonControls;
      dependency["processorArchitecture"] = c.commonControlsArchitecture;
      ASSERT_EQ(dependencies.size(), 1u);
      EXPECT_EQ(dependencies[0], dependency);
    } else {
      EXPECT_TRUE(dependencies.empty());
    }
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0], (Attributes{{"level", c.executionLevel}, {"uiAccess", "false"}}));
  }
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colorCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInResource;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

TEST_P(ResourcesTest, MainIconIsOne32By32ImageAt32BitsPerPixel) {
  const std::string group = ResourceBytes(module_.Get(), "MAINICON", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  ASSERT_GE(group.size(), sizeof(GroupIconHeader));
  GroupIconHeader header;
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1) << "an icon, not a cursor";
  ASSERT_EQ(header.count, 1);
  ASSERT_EQ(group.size(), sizeof header + sizeof(GroupIconEntry));
  GroupIconEntry entry;
  std::memcpy(&entry, group.data() + sizeof header, sizeof entry);
  EXPECT_EQ(entry.width, 32);
  EXPECT_EQ(entry.height, 32);
  EXPECT_EQ(entry.bitCount, 32);

  // The image itself: a DIB of 32 x 32 (XOR and AND masks stacked: 64 high).
  const std::string image = ResourceBytes(module_.Get(), MAKEINTRESOURCEA(entry.id), MAKEINTRESOURCEA(3));  // RT_ICON
  ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER bitmap;
  std::memcpy(&bitmap, image.data(), sizeof bitmap);
  EXPECT_EQ(bitmap.biWidth, 32);
  EXPECT_EQ(bitmap.biHeight, 64);
  EXPECT_EQ(bitmap.biBitCount, 32);
  EXPECT_EQ(image.size(), entry.bytesInResource);

  HICON icon = static_cast<HICON>(LoadImageA(module_.Get(), "MAINICON", IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr) << "the group icon does not load as an icon";
  DestroyIcon(icon);
}

}  // namespace
