#include "tests/e2e/e2e_fixture.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "tests/support/temp_dir.h"
#include "tests/support/this_program.h"

namespace quillmend::e2e {
namespace {

using testing::FileIsThere;
using testing::ReadFileBytes;

const char* const kSandboxes = "C:\\quillmend-e2e";
const char* const kLongNamePrefix = "\\\\?\\";
const char* const kTransientSuffixes[] = {".patch.tmp", ".restorefile", ".delete_temporary.tmp"};

// Quillmend.exe sits at a fixed place relative to this test program in the build tree.
std::string QuillmendExe() { return testing::BesideThisProgram(QUILLMEND_EXE_FROM_TESTS); }

// The folders above a file; for names in the "\\?\" form one at a time, as
// std::filesystem cannot make a chain of them at once.
void MakeFoldersAbove(const std::string& name) {
  if (name.rfind(kLongNamePrefix, 0) != 0) return;
  std::error_code ec;
  // For "\\?\C:\a\b.txt" the search starts at index 7, the "a", and the first cut at 8 makes
  // "\\?\C:\a". No cut follows the file name, so it never becomes a folder.
  const std::size_t firstFolder = std::string(kLongNamePrefix).size() + 3;  // past the drive and its backslash
  for (std::size_t cut = name.find('\\', firstFolder); cut != std::string::npos; cut = name.find('\\', cut + 1))
    std::filesystem::create_directory(name.substr(0, cut), ec);
}

// Where the last backslash is that is no trail byte of a double-byte
// character (code page 932 ends many a name in 0x5C).
std::size_t LastSeparator(const std::string& name) {
  std::size_t last = 0;
  // A lead byte takes its trail byte along, so in the pair 0x83 0x5C the 0x5C is not seen as a
  // backslash. A name without any separator gives 0.
  for (std::size_t i = 0; i < name.size(); i += IsDBCSLeadByte(static_cast<BYTE>(name[i])) ? 2 : 1)
    if (name[i] == '\\') last = i;
  return last;
}

// One line of text in the font the row gives its control, made here.
struct TextExtent {
  int width, height;
};
TextExtent Measure(const layout::ComponentLayout& row, const std::string& text) {
  // The negative height asks for the character height without internal leading: 8 points at 96 DPI
  // give -11.
  HFONT font = CreateFontA(-MulDiv(layout::kMainWindow.fontSize, Dpi(), 72), 0, 0, 0, row.bold ? FW_BOLD : FW_NORMAL,
                           FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, layout::kMainWindow.fontName);
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  RECT extent{0, 0, 0, 0};
  // Empty text leaves the width at 0, while the height still comes from the font's metrics.
  if (!text.empty())
    DrawTextA(screen, text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
  // The font must leave the device context before DeleteObject, which fails on a selected one.
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  return {static_cast<int>(extent.right), static_cast<int>(metrics.tmHeight)};
}

}  // namespace

Bounds DesignedBounds(const layout::ComponentLayout& row, const std::string& text) {
  // Only one level of parent is added, so a parent row must itself be placed relative to the
  // client area. Without a parent row the origin is 0, 0.
  const layout::ComponentLayout* parent = layout::FindRow(row.parent);
  const int originLeft = parent ? Scaled(parent->left) : 0, originTop = parent ? Scaled(parent->top) : 0;
  const int top = Scaled(row.top);
  if (!row.autoSize) {
    // Both edges are scaled and the size is their difference, so rounding follows the edges: at
    // 120 DPI, left 3 and width 6 span 4 to 11, a width of 7, where scaling 6 alone would give 8.
    const int left = Scaled(row.left);
    return {originLeft + left, originTop + top, Scaled(row.left + row.width) - left,
            Scaled(row.top + row.height) - top};
  }
  const TextExtent extent = Measure(row, text);
  // For a right-justified label row.left holds the right edge: scaled to 300 with text 80 wide,
  // the label starts at 220. The right edge thus stays put whatever the text.
  const int left = row.rightJustified ? Scaled(row.left) - extent.width : Scaled(row.left);
  return {originLeft + left, originTop + top, extent.width, extent.height};
}

std::string BoundsText(const Bounds& b) {
  return "left " + std::to_string(b.left) + ", top " + std::to_string(b.top) + ", width " + std::to_string(b.width) +
         ", height " + std::to_string(b.height);
}

std::string Updated(const SandboxFile& file) {
  std::string content = file.content;
  content[16] = static_cast<char>(content[16] ^ 0x01);
  return content;
}

std::string NotTheOriginal(const std::string& file) {
  return "\"" + file + ".org\" is not the original of \"" + file +
         "\": it holds other content (a RAD Studio update may have replaced the library after an earlier Patch). "
         "Move \"" +
         file + ".org\" away, then try again.";
}

void E2eTest::SetUp() {
  installation_.rootDir =
      std::string(kSandboxes) + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  ownDir_ = rootDir_ = installation_.rootDir;
  installation_.systemDir = SystemDirectory();
  // Whatever an interrupted run left, its own vcl100.bpl in the system folder included.
  std::error_code ec;
  // When the parent folder does not exist, the iterator is at its end at once. RemoveSandbox
  // passes over folders without the sandbox marker.
  for (const auto& entry : std::filesystem::directory_iterator(kSandboxes, ec))
    RemoveSandbox({entry.path().string(), installation_.systemDir});
  RemoveSandbox(installation_);
}

void E2eTest::TearDown() {
  Reset();
  std::error_code ec;
  std::filesystem::remove(kSandboxes, ec);  // only once empty
}

void E2eTest::MoveRootDir(const std::string& relative) {
  rootDir_ += relative;
  // Only the root's own length decides: 259 characters stay plain, 260 or more take the prefix
  // that lifts the MAX_PATH limit.
  installation_.rootDir = rootDir_.size() < MAX_PATH ? rootDir_ : kLongNamePrefix + rootDir_;
}

void E2eTest::Install(const std::vector<SandboxFile>& files, std::optional<std::string> rootDirValue) {
  // Name and File index this copy by SandboxRow, so the list must keep the order of those rows.
  files_ = files;
  MakeFoldersAbove(installation_.rootDir + "\\quillmend-sandbox.txt");
  for (const SandboxFile& file : files_) MakeFoldersAbove(FullName(installation_, file));
  WriteSandbox(installation_, files_);
  // An empty string is still written as a value; only nullopt deletes it, including one left by an
  // earlier Install.
  if (rootDirValue) {
    SetRootDirValue(*rootDirValue);
  } else {
    DeleteRootDirValue();
  }
}

void E2eTest::Reset() {
  // The window and program go before the files the program may hold open. The paths stay as they
  // are, so a following Install uses the same, possibly moved, root.
  window_.reset();
  app_.reset();
  DeleteRootDirValue();
  RemoveSandbox(installation_);
  // The folders between the scenario's own and a moved RootDir, once empty.
  if (rootDir_ == ownDir_) return;
  const auto isOwnDir = [&](const std::string& folder) {  // also in the "\\?\" form
    return folder.size() >= ownDir_.size() &&
           folder.compare(folder.size() - ownDir_.size(), ownDir_.size(), ownDir_) == 0;
  };
  std::error_code ec;
  // RemoveSandbox has already tried the root itself, so the climb starts at its parent: moved by
  // "\a\b", it removes "\a" and then the scenario's own folder. It ends only because the moved
  // part began with a backslash, which makes the own folder one of the steps.
  for (std::string folder = installation_.rootDir; !isOwnDir(folder);) {
    folder.resize(LastSeparator(folder));
    std::filesystem::remove(folder, ec);
  }
}

AppProcess& E2eTest::Launch() {
  window_.reset();
  // The new AppProcess is constructed before the assignment destroys a former one.
  app_ = std::make_unique<AppProcess>(QuillmendExe());
  return *app_;
}

::testing::AssertionResult E2eTest::Start() {
  Launch();
  const auto began = std::chrono::steady_clock::now();
  const HWND form = app_->WaitForMainWindow();
  if (!form) {
    const auto waited = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - began);
    // Read before Kill, so that the message describes the program as the wait left it.
    const std::string state = app_->State();
    app_->Kill();
    return ::testing::AssertionFailure() << "Quillmend.exe did not show its main window (a visible top-level "
                                         << "window captioned \"Quillmend\"); waited " << waited.count()
                                         << " ms of at most " << kStartLimit.count() << " ms: " << state;
  }
  window_ = std::make_unique<MainWindow>(form);
  return ::testing::AssertionSuccess();
}

void E2eTest::ExpectStatus(const char* label, const char* text, COLORREF colour) {
  SCOPED_TRACE(label);
  const bool shown = WaitUntil([&] {
    const ControlState state = window_->Read(label);
    return state.visible && state.text == text;
  });
  const ControlState state = window_->Read(label);
  EXPECT_TRUE(shown) << "shows \"" << state.text << "\", visible " << state.visible << "; expected \"" << text << "\"";
  // The label must name a layout row, as the result is dereferenced unchecked.
  const layout::ComponentLayout& row = *layout::FindRow(label);
  EXPECT_EQ(state.bounds.Right(), DesignedBounds(row, state.text).Right());
  // Waits separately, as the text can change before the label is repainted.
  EXPECT_TRUE(WaitUntil([&] { return window_->ShowsColour(label, colour); }))
      << "no pixel of colour 0x" << std::hex << colour;
  // Painted now: no trace of another status colour may remain.
  for (COLORREF other : {kGreen, kBlue, kRed}) {
    if (other != colour) {
      EXPECT_FALSE(window_->ShowsColour(label, other)) << "a pixel of colour 0x" << std::hex << other;
    }
  }
}

void E2eTest::ExpectHidden(const char* label) {
  // Reads once without waiting, so the window must have settled before this call.
  const ControlState state = window_->Read(label);
  EXPECT_FALSE(state.visible) << label << " shows \"" << state.text << "\"";
  EXPECT_EQ(state.text, "") << label;
}

void E2eTest::ExpectDefaultHandlerTargets(bool patched) {
  for (SandboxRow row : {kReleaseControls, kDebugControls, kVcl100Bpl, kReleaseVclLib, kDebugVclLib}) {
    const std::string name = Name(row);
    SCOPED_TRACE(name);
    std::string expected = File(row).content;
    // Patching may change this one byte only, which the sandbox writes as 0x75; any other
    // difference fails.
    if (patched) expected[File(row).jumpByteAt] = '\xEB';
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of binary content.
    EXPECT_TRUE(ReadFileBytes(name) == expected) << "content " << (patched ? "not patched" : "changed");
    bool backupThere = false;
    const std::string backup = ReadFileBytes(name + ".org", &backupThere);
    EXPECT_EQ(backupThere, patched) << ".org";
    if (patched) {
      EXPECT_TRUE(backup == File(row).content) << ".org is not the former content";
    }
    for (const char* suffix : kTransientSuffixes) EXPECT_FALSE(FileIsThere(name + suffix)) << suffix;
  }
}

void E2eTest::ExpectSystemDcu(bool replaced) {
  const std::string debug = Name(kDebugSystemDcu);
  SCOPED_TRACE(debug);
  EXPECT_TRUE(ReadFileBytes(Name(kReleaseSystemDcu)) == File(kReleaseSystemDcu).content) << "release unit changed";
  // A replaced debug unit is a byte-for-byte copy of the release unit, which itself must stay
  // unchanged either way.
  EXPECT_TRUE(ReadFileBytes(debug) == File(replaced ? kReleaseSystemDcu : kDebugSystemDcu).content)
      << "debug unit " << (replaced ? "not replaced" : "not the original");
  bool backupThere = false;
  const std::string backup = ReadFileBytes(debug + ".debugdcu", &backupThere);
  // The backup must exist exactly when the unit was replaced, so one left behind after restoring
  // fails too.
  EXPECT_EQ(backupThere, replaced) << ".debugdcu";
  if (replaced) {
    EXPECT_TRUE(backup == File(kDebugSystemDcu).content) << ".debugdcu is not the former debug unit";
  }
  for (const char* suffix : kTransientSuffixes) EXPECT_FALSE(FileIsThere(debug + suffix)) << suffix;
}

}  // namespace quillmend::e2e
