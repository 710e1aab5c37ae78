// The logon watch's log: lines added to a file that rotates at its cap,
// a few old generations kept, nothing lost in between.
#include "platform/rotating_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/error_print.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;

std::string Text(const fs::path& path) {
  if (!fs::exists(path)) return {};
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

RotatingLog OpenLog(const TempFolder& tmp) {
  auto folder = Folder::Open(tmp.Path().string());
  EXPECT_TRUE(folder);
  auto log = RotatingLog::Open(std::move(folder).value(), "watch.log", 100, 2);
  EXPECT_TRUE(log) << log.error();
  return std::move(log).value();
}

TEST(RotatingLogTest, RotatesAtItsCapKeepingTheNewestGenerations) {
  TempFolder tmp;
  std::vector<std::string> lines;
  {
    RotatingLog log = OpenLog(tmp);
    for (int i = 0; i < 10; ++i) {
      lines.push_back("line " + std::to_string(i) + " " + std::string(22, 'x') + "\n");  // 30 bytes each
      ASSERT_TRUE(log.Append(lines.back()));
      EXPECT_LE(log.Size(), 100u);
    }
  }
  // Three lines a file, rotated when a fourth would pass the cap: the
  // newest in the log, the six before in .1 and .2, the first three gone
  // with the oldest generation.
  const auto joined = [&](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += lines[static_cast<std::size_t>(i)];
    return text;
  };
  EXPECT_EQ(Text(tmp.Path() / "watch.log.2"), joined(3, 6));
  EXPECT_EQ(Text(tmp.Path() / "watch.log.1"), joined(6, 9));
  EXPECT_EQ(Text(tmp.Path() / "watch.log"), joined(9, 10));
  EXPECT_FALSE(fs::exists(tmp.Path() / "watch.log.3"));

  // Opened again (the next logon), it goes on where the log stood.
  RotatingLog again = OpenLog(tmp);
  EXPECT_EQ(again.Size(), 30u);
  ASSERT_TRUE(again.Append("next\n"));
  EXPECT_EQ(Text(tmp.Path() / "watch.log"), joined(9, 10) + "next\n");
  const std::string wide = std::string(70, 'y') + "\n";
  ASSERT_TRUE(again.Append(wide));
  EXPECT_EQ(Text(tmp.Path() / "watch.log"), wide);
  EXPECT_EQ(Text(tmp.Path() / "watch.log.1"), joined(9, 10) + "next\n");
  EXPECT_EQ(Text(tmp.Path() / "watch.log.2"), joined(6, 9));
}

}  // namespace
}  // namespace drevlin
