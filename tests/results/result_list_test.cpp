/*
 * Checks that a result list stays sorted by falling percentage as findings arrive one at a time,
 * and that rows can still be found by their parameter after sorting or deletion. A row's position
 * changes with each sort, so the comparator is given parameters and looks the percentage up
 * through the list. That is why a row's text and parameter must be set before Sort is called. The
 * last test bounds the cost of such a sort by counting comparisons.
 */
#include "results/result_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drevlin {
namespace {

// Adds a finding the way the rating does: at the end, texts, parameter (the
// finding's number in the scan), sort.
void Add(ResultList& list, const std::string& path, const std::string& percent) {
  // Numbering restarts when the list is empty, so the first finding of each test has parameter 0.
  // It is shared by all lists, so two lists filled in turn would mix their numbers.
  static std::int32_t next = 0;
  if (list.Count() == 0) next = 0;
  // This row number holds only until Sort, which may move the row.
  const int row = list.Insert(list.Count(), path);
  list.SetColumnText(row, kColumnPercent, percent);
  list.SetParam(row, next++);
  list.Sort(CompareByPercent);
}

std::vector<std::string> Column(const ResultList& list, int column) {
  std::vector<std::string> out;
  for (int r = 0; r < list.Count(); ++r) out.push_back(list.RowText(r, column));
  return out;
}

TEST(ResultListTest, KeepsDescendingPercentOrder) {
  ResultList list;
  Add(list, "a", "12%");
  Add(list, "b", "45%");
  Add(list, "c", "7%");
  EXPECT_EQ(Column(list, kColumnPercent), (std::vector<std::string>{"45%", "12%", "7%"}));
}

TEST(ResultListTest, ComparesNumbersNotText) {
  ResultList list;
  Add(list, "a", "99%");
  Add(list, "b", "100%");
  Add(list, "c", "9%");
  Add(list, "d", "1000%");
  EXPECT_EQ(Column(list, kColumnPath), (std::vector<std::string>{"d", "b", "a", "c"}));
}

TEST(ResultListTest, EqualPercentagesKeepDiscoveryOrder) {
  ResultList list;
  for (const char* p : {"a", "b", "c"}) Add(list, p, "20%");
  Add(list, "d", "30%");
  Add(list, "e", "20%");
  Add(list, "f", "5%");
  Add(list, "g", "30%");
  EXPECT_EQ(Column(list, kColumnPath), (std::vector<std::string>{"d", "g", "a", "b", "c", "e", "f"}));
}

TEST(ResultListTest, DeletedRowLeavesOtherParametersFindable) {
  ResultList list;
  Add(list, "a", "12%");
  Add(list, "b", "45%");
  Add(list, "c", "7%");
  // Sorted, the rows are b, a, c with parameters 1, 0, 2, so row 1 is the one with parameter 0.
  ASSERT_TRUE(list.DeleteRow(1));  // "a", 12 %
  EXPECT_EQ(list.PercentTextByParam(0), nullptr);
  ASSERT_NE(list.PercentTextByParam(1), nullptr);
  EXPECT_EQ(*list.PercentTextByParam(2), "7%");
  Add(list, "d", "10%");
  EXPECT_EQ(Column(list, kColumnPath), (std::vector<std::string>{"b", "d", "c"}));
}

TEST(ResultListTest, CompareByPercentTable) {
  ResultList list;
  Add(list, "a", "45%");
  Add(list, "b", "");
  Add(list, "c", "45%");
  Add(list, "d", "7x");
  // The first two arguments are parameters, not rows: 0 and 2 are "a" and "c", both 45%. A
  // negative result puts the first one higher in the list, so 45 against 7 gives -1.
  EXPECT_EQ(CompareByPercent(0, 2, list), 0);
  EXPECT_EQ(CompareByPercent(0, 3, list), -1);
  EXPECT_EQ(CompareByPercent(3, 0, list), 1);
  EXPECT_EQ(CompareByPercent(1, 99, list), 0) << "empty text and a missing row both count as 0";
  // A number too large for 64 bits stops at the maximum instead of wrapping round to a small or
  // negative one.
  EXPECT_EQ(LeadingNumber("99999999999999999999999%"), INT64_MAX);
}

TEST(ResultListTest, OutOfRangeOperationsAreRefused) {
  ResultList list;
  EXPECT_EQ(list.Insert(5, "a"), 0) << "insertion past the end lands at the end";
  EXPECT_FALSE(list.SetColumnText(1, 1, "x"));
  EXPECT_FALSE(list.SetColumnText(0, 4, "x"));
  EXPECT_FALSE(list.DeleteRow(-1));
  EXPECT_EQ(list.RowText(3, 0), "");
  EXPECT_FALSE(list.IsTicked(7));
  list.SetTicked(0, true);
  EXPECT_TRUE(list.IsTicked(0));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PercentTextByParam(0), nullptr);
}

// Counts comparator calls, so a regression to a full sort per finding shows.
int g_comparisons = 0;
int CountingCompare(std::int32_t a, std::int32_t b, const ResultList& list) {
  ++g_comparisons;
  return CompareByPercent(a, b, list);
}

TEST(ResultListTest, AddingOneRowCostsLogarithmicComparisons) {
  ResultList list;
  for (int i = 0; i < 4096; ++i) {
    const int row = list.Insert(list.Count(), "p");
    list.SetColumnText(row, kColumnPercent, std::to_string(i % 97) + "%");
    list.SetParam(row, row);
    g_comparisons = 0;
    list.Sort(CountingCompare);
    // Placing one row among at most 4095 sorted ones by halving takes about 12 comparisons, since
    // 2^12 is 4096; 14 leaves a little room. Even one pass over all neighbours would need
    // thousands by the end.
    ASSERT_LE(g_comparisons, 14) << "row " << i;
  }
  for (int r = 1; r < list.Count(); ++r) {
    ASSERT_GE(LeadingNumber(list.RowText(r - 1, 1)), LeadingNumber(list.RowText(r, 1)));
  }
}

}  // namespace
}  // namespace drevlin
