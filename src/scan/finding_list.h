#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scan/finding.h"

namespace drevlin {

// Told of every change, so a view can follow the list. Each Begin/End pair
// brackets one change, as item models expect.
class FindingListObserver {
 public:
  virtual ~FindingListObserver() = default;
  virtual void BeginReset() {}
  virtual void EndReset() {}
  virtual void BeginInsert(int /*row*/) {}
  virtual void EndInsert() {}
  virtual void BeginRemove(int /*row*/) {}
  virtual void EndRemove() {}
  virtual void RowChanged(int /*row*/) {}
};

// -1 when `a` has the greater percentage (it goes first), +1 when the
// smaller, 0 when they are equal. Numbers, not texts: 100 % sorts above 99 %.
int CompareByPercent(const Finding& a, const Finding& b);

// The findings of one scan, ordered by percentage (highest first) and, among
// equal percentages, by discovery. Each row has a check box, which belongs to
// the user. Not thread-safe: the scan session serializes access.
class FindingList {
 public:
  using Compare = int (*)(const Finding& a, const Finding& b);

  // `compare` orders by percentage; ties go by discovery number.
  explicit FindingList(Compare compare = CompareByPercent) : compare_(compare) {}
  FindingList(const FindingList&) = delete;
  FindingList& operator=(const FindingList&) = delete;

  void SetObserver(FindingListObserver* observer) { observer_ = observer; }

  void Clear();
  // Puts `finding` in its place and returns its row: a binary search, so
  // adding one finding to n costs O(log n) comparisons.
  int Add(Finding finding);
  // Removes one row; later rows move up by one. False when there is no such row.
  bool Remove(int row);

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Valid(int row) const { return row >= 0 && row < Count(); }
  // The finding of a row; `row` must be Valid.
  const Finding& At(int row) const { return rows_[static_cast<std::size_t>(row)]->finding; }

  bool IsTicked(int row) const { return Valid(row) && rows_[static_cast<std::size_t>(row)]->ticked; }
  void SetTicked(int row, bool ticked);

 private:
  struct Row {
    Finding finding;
    bool ticked = false;
  };
  bool GoesBefore(const Finding& a, const Finding& b) const;

  // Held by pointer, so an insertion shifts pointers, not findings.
  std::vector<std::unique_ptr<Row>> rows_;
  Compare compare_;
  FindingListObserver* observer_ = nullptr;
};

}  // namespace drevlin
