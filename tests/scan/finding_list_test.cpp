#include "scan/finding_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// Follows the list as a view does: at each End it reads the row it was
// told of, so a wrong row number or a row read before it is in place shows
// as a difference from the list.
class MirrorObserver : public FindingListObserver {
 public:
  explicit MirrorObserver(const FindingList& list) : list_(list) {}
  void BeginReset() override { rows.clear(); }
  void BeginInsert(int row) override { pending_ = row; }
  void EndInsert() override {
    rows.insert(rows.begin() + pending_, list_.At(pending_).discovery);
    inserted.push_back(pending_);
  }
  void BeginRemove(int row) override {
    pending_ = row;
    removed = list_.At(row).discovery;  // still there before the removal
  }
  void EndRemove() override { rows.erase(rows.begin() + pending_); }
  void RowChanged(int row) override { changed.push_back(row); }

  std::vector<std::int32_t> rows;  // discovery numbers, row by row
  std::vector<int> inserted;
  std::vector<int> changed;
  std::int32_t removed = -1;

 private:
  const FindingList& list_;
  int pending_ = -1;
};

// Many thousand rows in mixed order (few percentages, so ties abound, and
// runs that all land at one place), with removals, whole stretches emptied
// and tick changes in between: row by row the list, its ticks and what the
// observer was told must match a plain vector kept in the same order.
TEST(FindingListTest, LongListMatchesASortedVectorThroughAddsRemovalsAndTicks) {
  // Small and plain, so the reference's own shifting stays cheap; the path
  // is "f" and the discovery number.
  struct Expected {
    std::int32_t discovery;
    std::int32_t percent;
    bool ticked = false;
  };
  std::vector<Expected> expected;
  const auto goesBefore = [](const Expected& a, const Expected& b) {
    return a.percent != b.percent ? a.percent > b.percent : a.discovery < b.discovery;
  };

  FindingList list;
  MirrorObserver mirror(list);
  list.SetObserver(&mirror);
  std::mt19937 random(20261214);
  std::int32_t discovery = 0;

  const auto add = [&](std::int32_t percent) {
    const Expected row{discovery++, percent};
    const auto place = std::upper_bound(expected.begin(), expected.end(), row, goesBefore);
    const int want = static_cast<int>(place - expected.begin());
    ASSERT_EQ(list.Add({"f" + std::to_string(row.discovery), row.discovery, ListedVerdict(percent)}), want)
        << row.discovery;
    ASSERT_EQ(mirror.inserted.back(), want);
    expected.insert(place, row);
  };
  const auto remove = [&](int row) {
    ASSERT_TRUE(list.Remove(row));
    ASSERT_EQ(mirror.removed, expected[static_cast<std::size_t>(row)].discovery);
    expected.erase(expected.begin() + row);
  };
  const auto matches = [&](const char* step) {
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size())) << step;
    ASSERT_EQ(mirror.rows.size(), expected.size()) << step;
    for (int r = 0; r < list.Count(); ++r) {
      const Expected& want = expected[static_cast<std::size_t>(r)];
      ASSERT_EQ(list.At(r).discovery, want.discovery) << step << ", row " << r;
      ASSERT_EQ(list.At(r).path, "f" + std::to_string(want.discovery)) << step << ", row " << r;
      ASSERT_EQ(list.IsTicked(r), want.ticked) << step << ", row " << r;
      ASSERT_EQ(mirror.rows[static_cast<std::size_t>(r)], want.discovery) << step << ", row " << r;
    }
  };
  const auto anyRow = [&] { return static_cast<int>(random() % expected.size()); };
  // An ASSERT in a lambda leaves only the lambda: the loops stop on it, so
  // the list and the reference never go on apart.
  const auto failed = [] { return ::testing::Test::HasFatalFailure(); };
  const auto addRun = [&](std::int32_t percent, int count) {
    for (int i = 0; i < count && !failed(); ++i) add(percent);
  };

  // Mixed order, with removals and tick changes among the adds.
  for (int step = 0; step < 6000 && !failed(); ++step) {
    const unsigned op = random() % 10;
    if (op < 7 || expected.empty()) {
      add(static_cast<std::int32_t>(random() % 12) * 9);
    } else if (op < 8) {
      remove(anyRow());
    } else {
      const int row = anyRow();
      const bool ticked = !expected[static_cast<std::size_t>(row)].ticked;
      list.SetTicked(row, ticked);
      ASSERT_EQ(mirror.changed.back(), row);
      expected[static_cast<std::size_t>(row)].ticked = ticked;
    }
    if (step % 1000 == 999) {
      ASSERT_NO_FATAL_FAILURE(matches("mixed"));
    }
  }
  ASSERT_FALSE(failed());
  ASSERT_GT(list.Count(), 3000);  // several chunks' worth

  // Runs that all go to one place: the top, the bottom, and the middle of
  // a long stretch of equal percentages.
  addRun(200, 2500);
  addRun(-1, 2500);
  addRun(45, 2500);
  ASSERT_NO_FATAL_FAILURE(matches("runs"));

  // Whole stretches emptied: the first rows, the last rows, and a middle
  // stretch longer than any chunk.
  while (!failed() && list.At(0).Percent() == 200) remove(0);
  while (!failed() && list.At(list.Count() - 1).Percent() == -1) remove(list.Count() - 1);
  ASSERT_FALSE(failed());
  // A listed finding stays where it is while rows come and go around it
  // (the last row is past the stretch emptied next).
  const Finding* held = &list.At(list.Count() - 1);
  const std::int32_t heldDiscovery = held->discovery;
  for (int i = 0; i < 3000 && !failed(); ++i) remove(list.Count() / 3);
  ASSERT_NO_FATAL_FAILURE(matches("emptied"));
  for (int i = 0; i < 3000 && !failed(); ++i) add(static_cast<std::int32_t>(random() % 120));
  ASSERT_NO_FATAL_FAILURE(matches("refilled"));
  const auto still = std::find_if(expected.begin(), expected.end(),
                                   [&](const Expected& e) { return e.discovery == heldDiscovery; });
  ASSERT_NE(still, expected.end());
  EXPECT_EQ(&list.At(static_cast<int>(still - expected.begin())), held);

  // Down to nothing, row by row anywhere, then usable again.
  while (!failed() && !expected.empty()) remove(anyRow());
  ASSERT_NO_FATAL_FAILURE(matches("drained"));
  EXPECT_FALSE(list.Remove(0));
  addRun(60, 1);
  addRun(50, 1);
  ASSERT_NO_FATAL_FAILURE(matches("reused"));
  list.Clear();
  expected.clear();
  ASSERT_NO_FATAL_FAILURE(matches("cleared"));
  list.SetObserver(nullptr);
}

}  // namespace
}  // namespace drevlin
