#include "scan/finding_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/findings.h"

namespace drevlin {
namespace {

using testing::ListedVerdict;

// Adds a finding as a scan does: discovery numbers in the order found.
void Add(FindingList& list, const std::string& path, std::int32_t percent) {
  std::int32_t next = 0;
  for (int r = 0; r < list.Count(); ++r) next = std::max(next, list.At(r).discovery + 1);
  list.Add({path, next, ListedVerdict(percent)});
}

std::vector<std::string> Paths(const FindingList& list) {
  std::vector<std::string> out;
  for (int r = 0; r < list.Count(); ++r) out.push_back(list.At(r).path);
  return out;
}

TEST(FindingListTest, HighestPercentFirstByNumberAndEqualOnesInDiscoveryOrder) {
  FindingList list;
  // 12, 45, 7 read 45, 12, 7; 100 sorts above 99 and 9 (numbers, not texts).
  for (const auto& [path, percent] : std::vector<std::pair<std::string, int>>{
           {"a", 12}, {"b", 45}, {"c", 7}, {"d", 100}, {"e", 45}, {"f", 9}, {"g", 99}, {"h", 45}}) {
    Add(list, path, percent);
  }
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"d", "g", "b", "e", "h", "a", "f", "c"}));
}

TEST(FindingListTest, AddReturnsTheRowAndRemovalKeepsTheOrder) {
  FindingList list;
  EXPECT_EQ(list.Add({"a", 0, ListedVerdict(12)}), 0);
  EXPECT_EQ(list.Add({"b", 1, ListedVerdict(45)}), 0);
  EXPECT_EQ(list.Add({"c", 2, ListedVerdict(7)}), 2);
  ASSERT_TRUE(list.Remove(1));  // "a"
  EXPECT_EQ(list.Add({"d", 3, ListedVerdict(10)}), 1);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"b", "d", "c"}));
  EXPECT_FALSE(list.Remove(3));
  EXPECT_FALSE(list.Remove(-1));
}

TEST(FindingListTest, TicksBelongToTheirRows) {
  FindingList list;
  Add(list, "a", 5);
  Add(list, "b", 50);
  list.SetTicked(1, true);  // "a"
  list.SetTicked(7, true);  // no such row: nothing
  Add(list, "c", 20);       // lands between them
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_FALSE(list.IsTicked(0));
  EXPECT_TRUE(list.IsTicked(2));
  EXPECT_FALSE(list.IsTicked(7));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(FindingListTest, CompareByPercentTable) {
  const Finding a{"a", 0, ListedVerdict(45)};
  const Finding b{"b", 1, ListedVerdict(45)};
  const Finding c{"c", 2, ListedVerdict(7)};
  EXPECT_EQ(CompareByPercent(a, b), 0);
  EXPECT_EQ(CompareByPercent(a, c), -1);
  EXPECT_EQ(CompareByPercent(c, a), 1);
}

// Counts comparator calls, so a regression to a full sort per finding shows.
int g_comparisons = 0;
int CountingCompare(const Finding& a, const Finding& b) {
  ++g_comparisons;
  return CompareByPercent(a, b);
}

TEST(FindingListTest, AddingOneFindingCostsLogarithmicComparisons) {
  FindingList list(CountingCompare);
  for (int i = 0; i < 4096; ++i) {
    g_comparisons = 0;
    list.Add({"p", i, ListedVerdict(i % 97)});
    ASSERT_LE(g_comparisons, 13) << "finding " << i;
  }
  for (int r = 1; r < list.Count(); ++r) {
    const Finding& above = list.At(r - 1);
    const Finding& below = list.At(r);
    ASSERT_TRUE(above.Percent() > below.Percent() ||
                (above.Percent() == below.Percent() && above.discovery < below.discovery));
  }
}

}  // namespace
}  // namespace drevlin
