/*
 * Feeds UTF-8 strings to the GBK encoder and compares the exact bytes: characters come out in
 * their GBK or GB18030 form, and bytes that decode to no character pass through unchanged.
 */
#include "platform/gbk_text.h"

#include <gtest/gtest.h>

#include <string>

namespace drevlin {
namespace {

struct Case {
  const char* what;
  std::string utf8;
  std::string gbk;
};

TEST(GbkTextTest, EncodesEveryCharacterAndKeepsStrayBytes) {
  // A stray lead byte must not swallow what follows it: in "a\xE4\t\t" both tabs survive.
  const Case cases[] = {
      {"ascii and controls", "C:/a b\t\r\n", "C:/a b\t\r\n"},
      {"the log's labels", "扫描文件总数：", "\xC9\xA8\xC3\xE8\xCE\xC4\xBC\xFE\xD7\xDC\xCA\xFD\xA3\xBA"},
      {"euro sign: GB18030's form, not code page 936's single byte", "\xE2\x82\xAC", "\xA2\xE3"},
      {"outside GBK: GB18030 four-byte form", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
      {"lone lead byte before ascii", "a\xE4\t\t", "a\xE4\t\t"},
      {"invalid byte amid text", "\xFF扫", "\xFF\xC9\xA8"},
      {"overlong NUL", "\xC0\x80", "\xC0\x80"},
      {"encoded surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"truncated sequence at the end", "x\xE6\x89", "x\xE6\x89"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeGbk(c.utf8), c.gbk) << c.what;
}

}  // namespace
}  // namespace drevlin
