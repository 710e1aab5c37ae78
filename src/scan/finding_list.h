#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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
  // The ticks were frozen or thawed: check boxes are drawn enabled or not.
  virtual void TicksFrozenChanged() {}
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
  // Puts `finding` in its place and returns its row: a binary search over
  // all rows (O(log n) comparisons), then an insertion that shifts the
  // pointers of one chunk, not of every later row.
  int Add(Finding finding);
  // Removes one row; later rows move up by one. False when there is no such row.
  bool Remove(int row);

  int Count() const { return count_; }
  bool Valid(int row) const { return row >= 0 && row < Count(); }
  // The finding of a row; `row` must be Valid. The reference stays good
  // until that row is removed or the list cleared.
  const Finding& At(int row) const;

  // The row of `finding` (found by its percentage and discovery number),
  // or -1 when it is not listed.
  int RowOf(const Finding& finding) const;

  bool IsTicked(int row) const { return Valid(row) && RowAt(row).ticked; }
  // Changes nothing while the ticks are frozen. The rows of one archive's
  // members are ticked together: what moves is the archive, whichever of
  // them was ticked. A member found later joins its archive's tick.
  void SetTicked(int row, bool ticked);
  // How many rows share the file on the disk of `row`'s finding: the
  // members found in its archive (1 for a file of its own, 0 for no row).
  int RowsOfSameFile(int row) const;
  // While a quarantine waits or runs the ticks stay as they were when it was
  // pressed, so that what is shown ticked is what moves.
  void FreezeTicks(bool frozen);
  bool TicksFrozen() const { return ticksFrozen_; }

 private:
  struct Row {
    Finding finding;
    bool ticked = false;
  };
  // Consecutive rows, held by pointer so that an insertion shifts pointers,
  // not findings, and a finding never moves while it is listed.
  using Chunk = std::vector<std::unique_ptr<Row>>;
  // A full chunk is split in two before it takes another row, so one
  // insertion shifts at most this many pointers whatever the list's length.
  static constexpr std::size_t kMaxChunkRows = 1024;

  struct Place {
    std::size_t chunk;
    std::size_t offset;
  };
  bool GoesBefore(const Finding& a, const Finding& b) const;
  Place Locate(int row) const;
  const Row& RowAt(int row) const;
  int InsertionRow(const Finding& finding) const;
  void Insert(int row, std::unique_ptr<Row> entry);
  void Split(std::size_t chunk);

  // Never holds an empty chunk. starts_[i] is the row of chunks_[i]'s first
  // finding; an insertion or removal adds or takes one from each later
  // start (100 to 200 integers at 100,000 rows).
  // The rows of each archive's members, by the archive's path on the disk.
  std::unordered_map<std::string, std::vector<Row*>> archives_;
  std::vector<Chunk> chunks_;
  std::vector<int> starts_;
  int count_ = 0;
  Compare compare_;
  bool ticksFrozen_ = false;
  FindingListObserver* observer_ = nullptr;
};

}  // namespace drevlin
