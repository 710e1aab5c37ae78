/*
 * Tests the validity check on a table, then sends code points at the edges of each encoded length
 * through the encoder and back through both decoders.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace drevlin {
namespace {

TEST(Utf8Test, ValidityTable) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Among the refused rows, C0 AF and E0 80 AF are overlong, ED A0 80 is a surrogate, F4 90 80 80
  // lies past U+10FFFF and E6 89 is cut short.
  const std::vector<Case> cases = {
      {"", true},          {"plain/ascii", true},     {"扫描", true},        {"\xF0\x9F\x98\x80", true},
      {"\xff", false},     {"\xC0\xAF", false},       {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false}, {"\xE6\x89", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Utf8Test, EncodedCodePointsDecodeBackAndSurrogatesOnlyWhenKept) {
  for (const std::uint32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xD800u, 0xDFFFu, 0xE000u, 0xFFFFu,
                                 0x10000u, 0x10FFFFu}) {
    std::string text;
    AppendUtf8(text, cp);
    const std::size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    EXPECT_EQ(text.size(), length) << cp;
    std::uint32_t kept = 0;
    EXPECT_EQ(DecodeUtf8KeepingSurrogates(text, kept), length) << cp;
    EXPECT_EQ(kept, cp);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    std::uint32_t strict = 0;
    // A length of 0 means refused: for 0xD800 the strict decoder gives 0 where the keeping one
    // gives 3.
    EXPECT_EQ(DecodeUtf8(text, strict), surrogate ? 0 : length) << cp;
  }
}

}  // namespace
}  // namespace drevlin
