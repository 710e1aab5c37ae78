#include "rating/rule_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rating/verdict.h"

namespace drevlin::testing {
namespace {

// Hits are named through the table, so a row out of place or misnamed
// would put the wrong name on a hit.
TEST(RuleTable, RowsStandInRuleIdOrderUnderTheirNames) {
  std::vector<std::string> names;
  for (int i = 1; i <= 19; ++i) names.push_back("H" + std::to_string(i));
  for (int i = 1; i <= 10; ++i) names.push_back("S" + std::to_string(i));
  for (int i = 1; i <= 6; ++i) names.push_back("C" + std::to_string(i));
  names.insert(names.end(), {"V1", "V2"});
  ASSERT_EQ(names.size(), kRuleCount);
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const RuleInfo& row = kRuleTable[i];
    EXPECT_EQ(static_cast<std::size_t>(row.id), i);
    EXPECT_EQ(row.name, names[i]);
    EXPECT_FALSE(row.pointsText.empty()) << row.name;
    EXPECT_FALSE(row.english.empty()) << row.name;
    EXPECT_FALSE(row.chinese.empty()) << row.name;
  }
  EXPECT_EQ(RuleName(RuleId::kS10), "S10");
  EXPECT_EQ(RuleInfoOf(RuleId::kH1).pointsText, "=15");
  EXPECT_EQ(RuleInfoOf(RuleId::kV2).pointsText, "/6");
}

}  // namespace
}  // namespace drevlin::testing
