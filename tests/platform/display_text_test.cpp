#include "platform/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace drevlin {
namespace {

// What could steer a terminal or pass for another name, each shown as an
// escape of one style; everything else as itself.
TEST(DisplayTextTest, EscapesControlsBidiAndStrayBytesInOneStyle) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain 病毒.exe", "plain 病毒.exe"},
      {"evil.exe\r\x1b[2K", "evil.exe\\x0D\\x1B[2K"},  // C0
      {std::string("nul\0tab\tnl\n", 11), "nul\\x00tab\\x09nl\\x0A"},
      {"del\x7f", "del\\x7F"},
      {"c1\xc2\x9b[2J \xc2\x80 \xc2\x9f \xc2\xa0", "c1\\u009B[2J \\u0080 \\u009F \xc2\xa0"},  // U+00A0 is text
      {"txt.\xe2\x80\xae" "exe", "txt.\\u202Eexe"},  // right-to-left override
      {"\xd8\x9c \xe2\x80\x8e \xe2\x80\x8f \xe2\x80\xaa \xe2\x81\xa6 \xe2\x81\xa9 \xe2\x80\x8d",
       "\\u061C \\u200E \\u200F \\u202A \\u2066 \\u2069 \xe2\x80\x8d"},  // U+200D (joiner) is text
      {"raw\xff\xfe", "raw\\xFF\\xFE"},
      {"cut\xe6\x9b", "cut\\xE6\\x9B"},     // a sequence cut short
      {"over\xc0\xaf", "over\\xC0\\xAF"},   // an overlong '/'
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(DisplayText(text), shown) << shown;
}

// A backslash is doubled wherever it could be read as the start of an
// escape, so no text shows as another one's escape.
TEST(DisplayTextTest, ABackslashNeverReadsAsAnEscape) {
#ifdef _WIN32
  // '\' separates folders: shown as itself, unless an escape could follow.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Users\\ulrich\\tmp\\x.exe", "C:\\Users\\ulrich\\tmp\\x.exe"},
      {"\\\\?\\C:\\x", "\\\\\\?\\C:\\x"},
      {"C:\\x1B", "C:\\\\x1B"},
      {"C:\\u202E\\xyz", "C:\\\\u202E\\xyz"},
      {"C:\\\x1b", "C:\\\\\\x1B"},
      {"lone\xed\xa0\x80 surrogate", "lone\\uD800 surrogate"},
      {"end\\", "end\\"},
  };
#else
  // Every one doubled: the shown text reads back exactly through bash's $'...'.
  const std::pair<std::string, std::string> cases[] = {
      {"back\\slash", "back\\\\slash"},
      {"\\x1B", "\\\\x1B"},
      {"lone\xed\xa0\x80", "lone\\xED\\xA0\\x80"},
  };
#endif
  for (const auto& [text, shown] : cases) EXPECT_EQ(DisplayText(text), shown) << shown;
}

}  // namespace
}  // namespace drevlin
