/*
 * Checks the texts made from a finding and from a system error, in Chinese and partly in English.
 * Findings are built in memory with a ListedVerdict, then passed to ColumnText for the list's
 * cells or to RulesTooltip for the longer explanation. The tooltip tests overwrite the verdict's
 * hits and, where the arithmetic is checked, its points and divisor. The last test needs no
 * finding: it wraps standard error codes in Error and checks the reason given for each.
 */
#include "dialog/finding_texts.h"

#include <gtest/gtest.h>

#include "dialog/columns.h"
#include "text/error_texts.h"
#include "text/failure_texts.h"
#include "support/findings.h"

namespace drevlin {
namespace {

TEST(FindingTextsTest, ColumnsShowPercentLevelAndCompanyAsTheListShowsThem) {
  // The values sit on both sides of each boundary: 15 is still low and 16 is mid, 35 is still mid
  // and 36 is high. 250 shows that a percent above 100 is printed as it is, not capped.
  const struct {
    std::int32_t percent;
    std::string_view chinese, english;
  } levels[] = {{5, " 低", "Low"},   {15, " 低", "Low"},   {16, " 中", "Mid"},
                {35, " 中", "Mid"},  {36, " 高", "High"},  {250, " 高", "High"}};
  for (const auto& level : levels) {
    const Finding finding{"/scan/病毒.exe", 0, testing::ListedVerdict(level.percent, "Acme")};
    for (const Language language : {Language::kChinese, Language::kEnglish}) {
      EXPECT_EQ(ColumnText(finding, kColumnPath, language), "/scan/病毒.exe");
      EXPECT_EQ(ColumnText(finding, kColumnPercent, language), std::to_string(level.percent) + "%");
      EXPECT_EQ(ColumnText(finding, kColumnLevel, language),
                language == Language::kChinese ? level.chinese : level.english)
          << level.percent;
      EXPECT_EQ(ColumnText(finding, kColumnCompany, language), "Acme");
    }
  }
  // A verdict without a level gets an empty text rather than a word of its own.
  EXPECT_EQ(LevelText(Level::kNone, Language::kEnglish), "");
}

TEST(FindingTextsTest, TooltipHasTheWholePathTheCompanyEveryRuleAndTheArithmetic) {
  Verdict verdict = testing::ListedVerdict(5);
  // The third value is the section; hits that leave it out must show no bracket, which the loop
  // below tests as a negative section. The points add up to the 13 set next: 5 + 3 + 2 + 3.
  verdict.hits = {{RuleId::kH11, 5}, {RuleId::kS9, 3, 1}, {RuleId::kC6, 2}, {RuleId::kV1, 3}};
  verdict.points = 13;
  verdict.divisor = 45;
  verdict.company = "Acme";
  const std::string path = "/scan/" + std::string(300, 'd') + "/x.exe";
  const std::string tip = RulesTooltip({path, 0, verdict}, Language::kChinese);
  const std::string english = RulesTooltip({path, 0, verdict}, Language::kEnglish);
  // The whole path first, since the list may leave out its middle.
  EXPECT_TRUE(tip.starts_with(path + "\n公司名称: Acme\n")) << tip;
  for (const RuleHit& hit : verdict.hits) {
    // The expected bracket can be the fixed text for section 1 because S9 is the one hit here that
    // names a section.
    EXPECT_NE(tip.find(std::string(RuleName(hit.rule)) + (hit.section >= 0 ? " [节 1]" : "") + "  +" +
                       std::to_string(hit.points) + "  " + std::string(RuleInfoOf(hit.rule).chinese)),
              std::string::npos)
        << tip;
    // Each language keeps to its own descriptions.
    EXPECT_EQ(tip.find(std::string(RuleInfoOf(hit.rule).english)), std::string::npos) << tip;
    EXPECT_NE(english.find(std::string(RuleName(hit.rule)) + (hit.section >= 0 ? " [section 1]" : "") + "  +" +
                           std::to_string(hit.points) + "  " + std::string(RuleInfoOf(hit.rule).english)),
              std::string::npos)
        << english;
  }
  // 1300 / 225 is about 5.78, so the 5% shown is the fraction cut off, not rounded.
  EXPECT_NE(tip.find("13 分 × 100 / (5 × 45) = 5%"), std::string::npos) << tip;
  EXPECT_TRUE(english.starts_with(path + "\nCompany: Acme\nRules that fired:\n")) << english;
  // Matching at the end also requires the arithmetic to be the last line, with no newline after
  // it.
  EXPECT_TRUE(english.ends_with("\n13 points × 100 / (5 × 45) = 5%")) << english;
}

TEST(FindingTextsTest, TooltipSaysOnHowManySectionsAFoldedHitFired) {
  Verdict verdict = testing::ListedVerdict(54);
  // The second S6 hit stands for 233 sections at 5 points each, 1165 in all. Its fourth value is
  // that count, and the tooltip shows it in place of section 67.
  verdict.hits = {{RuleId::kS6, 5, 66}, {RuleId::kS6, 1165, 67, 233}, {RuleId::kC6, 2}};
  const std::string tip = RulesTooltip({"/scan/x.exe", 0, verdict}, Language::kChinese);
  EXPECT_NE(tip.find("\nS6 [节 66]  +5  "), std::string::npos) << tip;
  EXPECT_NE(tip.find("\nS6 [233 个节]  +1165  "), std::string::npos) << tip;
  EXPECT_NE(tip.find("\nC6  +2  "), std::string::npos) << tip;
}

}  // namespace
}  // namespace drevlin

namespace drevlin {
namespace {

// Each failure users meet has its own Chinese words, the system's (English)
// words only in brackets after them: a file another program holds is in
// use, not a matter of rights; a file given as a folder is no folder.
TEST(FailureTextsTest, ReasonsUsersMeetAreSaidInChineseWithTheSystemsWords) {
  const std::pair<std::errc, std::string_view> cases[] = {
      {std::errc::permission_denied, "没有权限"},
      {std::errc::read_only_file_system, "只读的文件系统"},
      {std::errc::no_space_on_device, "磁盘空间不足"},
      {std::errc::is_a_directory, "已有同名的目录"},
      {std::errc::device_or_resource_busy, "文件正被其他程序使用"},
      {std::errc::text_file_busy, "文件正被其他程序使用"},
      {std::errc::not_a_directory, "不是目录（是文件）"},
      {std::errc::no_such_file_or_directory, "文件或目录不存在"},
      {std::errc::filename_too_long, "路径过长"},
      {std::errc::io_error, "读写错误（磁盘或网络故障）"},
      {std::errc::protocol_error, "系统错误"},  // any other: still Chinese first
  };
  for (const auto& [code, chinese] : cases) {
    const std::error_code error = std::make_error_code(code);
    // The bracketed part is taken from the error itself, since the standard library's wording
    // varies by platform.
    EXPECT_EQ(ReasonText(Error::System(error), Language::kChinese), std::string(chinese) + " (" + error.message() + ")");
  }
  const std::error_code busy = std::make_error_code(std::errc::device_or_resource_busy);
  EXPECT_EQ(LogFailedText("/scan/tolbrin.log", Error::System(busy), Language::kChinese),
            "无法写入扫描日志:\n/scan/tolbrin.log\n\n原因: 文件正被其他程序使用 (" + busy.message() + ")");
}

}  // namespace
}  // namespace drevlin
