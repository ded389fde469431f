/*
 * Runs tables of paths through the two path functions, then checks how messages are filled in.
 * Each path case brings its own lead-byte test, so the same bytes can be tried both as Shift-JIS
 * and as single-byte text. Only strings are involved; no file has to exist.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace quillmend {
namespace {

// Shift-JIS (code page 932): lead bytes 0x81-0x9F and 0xE0-0xFC.
bool ShiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Single-byte text: no byte starts a pair, so each 0x5C is a delimiter.
bool NoLead(unsigned char) { return false; }

TEST(PathsTest, ExcludeTrailingPathDelimiter) {
  struct Case {
    const char* input;
    LeadByteTest lead;
    const char* expected;
  } const cases[] = {
      {"C:\\Borland\\BDS\\5.0\\", NoLead, "C:\\Borland\\BDS\\5.0"},
      {"C:\\Borland\\\\", NoLead, "C:\\Borland\\"},
      {"C:\\Borland", NoLead, "C:\\Borland"},
      {"\\", NoLead, ""},
      {"", NoLead, ""},
      // 0x95 0x5C is one Shift-JIS character whose second byte is a backslash.
      {"C:\\\x95\x5C", ShiftJisLead, "C:\\\x95\x5C"},
      {"C:\\\x95\x5C\\", ShiftJisLead, "C:\\\x95\x5C"},
      {"C:\\\x95\x5C", NoLead, "C:\\\x95"},
      // A lead byte as the very last byte has no trail byte: the text is unchanged.
      {"C:\\\x95", ShiftJisLead, "C:\\\x95"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c.input, c.lead), c.expected) << "input: " << c.input;
  }
}

// A name starts after the last backslash or drive colon, so a path that ends in a backslash has an
// empty name.
TEST(PathsTest, ExtractFileName) {
  struct Case {
    const char* input;
    LeadByteTest lead;
    const char* expected;
  } const cases[] = {
      {"C:\\BDS\\lib\\Controls.dcu.org", NoLead, "Controls.dcu.org"},
      {"C:Controls.dcu", NoLead, "Controls.dcu"},
      {"Controls.dcu", NoLead, "Controls.dcu"},
      {"C:\\BDS\\", NoLead, ""},
      {"C:\\\x95\x5Cx.dcu", ShiftJisLead, "\x95\x5Cx.dcu"},
      {"C:\\\x95\x5Cx.dcu", NoLead, "x.dcu"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(c.input, c.lead), c.expected) << "input: " << c.input;
  }
}

TEST(ExceptionTest, FormatFillsEachPlaceholderInTurn) {
  // The "%s" inside the first argument stays as text; "b.org" still goes to the second
  // placeholder.
  EXPECT_EQ(Format("Cannot rename file \"%s\" to \"%s\"", {"C:\\a%s.dcu", "b.org"}),
            "Cannot rename file \"C:\\a%s.dcu\" to \"b.org\"");
  // "% s" is no placeholder and stays, while %d takes a text argument.
  EXPECT_EQ(Format("100% sure %d %s", {"x"}), "100% sure %d x");
  // A placeholder without an argument becomes empty.
  EXPECT_EQ(Format("%s and %s", {"one"}), "one and ");
  EXPECT_STREQ(Exception::CreateFmt("It is unsafe to patch the file \"%s\"", {"x"}).what(),
               "It is unsafe to patch the file \"x\"");
}

}  // namespace
}  // namespace quillmend
