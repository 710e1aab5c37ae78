#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drevlin {
namespace {

TEST(Utf8Test, ValidityTable) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", true},          {"plain/ascii", true},     {"扫描", true},        {"\xF0\x9F\x98\x80", true},
      {"\xff", false},     {"\xC0\xAF", false},       {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false}, {"\xE6\x89", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace drevlin
